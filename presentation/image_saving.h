#pragma once
// Saving the picture: "capture.png" on the capture command (key C, node command 16), Save Image
// As in JPEG, PNG or BMP, and an image of any size rendered off-screen.
//
// Reading the window's picture belongs to the drawing thread: a request from any thread is
// handed over and carried out by the next frame after it is drawn and before its buffers swap,
// so that what is saved is exactly what the window shows.
#include <string>
#include <vector>

#include "foundation/image_buffer.h"
#include "platform/dialogs.h"

// Filter indices of the Save As dialog; the index decides the format whatever the name says.
enum image_file_kind : int { image_file_jpeg = 1, image_file_png = 2, image_file_bmp = 3 };

std::vector<file_filter> image_file_filters(int language);
std::string save_image_title(int language);
// Writes by the filter index; false for an index outside 1..3 or a failed write.
bool write_image_file(const image_buffer& image, const std::string& path, int kind);

// The size dialog's checks and texts.
enum class image_size_verdict { accepted, not_positive, too_large };
image_size_verdict check_image_size(int width, int height, int max_width, int max_height);
// The message a verdict other than accepted shows ("" for accepted).
std::string image_size_message(image_size_verdict verdict, int language, int max_width,
                               int max_height);
std::string image_size_max_label(int language, int maximum);
// The failure message of a save that did not write its file.
std::string save_failure_message(int language, const std::string& path, const std::string& why);

// Any thread. On a controller the caller has sent node command 16 already.
void save_capture_png();
// Main thread, from the window menu (or the test hook).
void save_image_as();
void save_image_with_size();
// The size dialog's Save button: keeps the size; a size that is not positive or above the
// maxima gets its message and keeps the dialog open (false); else the file dialog, and the
// dialog ends when a file was chosen.
bool image_size_dialog_save(int width, int height);
// The file dialog of the size dialog; true when a name was chosen.
bool choose_image_file();
const std::string& chosen_image_file();
// Renders the view into the off-screen buffer at the requested size (clamped to its maxima)
// and writes the chosen file. The window's context is current; the caller holds scene_lock.
// False when nothing was written.
bool save_offscreen_image();

// The drawing thread, after the frame is drawn and before the swap, with its context current:
// carries out the saves that wait for a frame.
void save_pending_images();
// The drawing thread, once the frame is done and the context released: tells of saves that
// failed (a message box where someone sits at the window, stderr on a display machine).
void after_frame_saves();

// Requested size of the arbitrary-size image (0 before the dialog first opens).
struct image_size_request {
    int width = 0, height = 0;
};
image_size_request requested_image_size();
void set_requested_image_size(int width, int height);
// Asks for one frame: the window's paint, or the draw request in network mode.
void request_image_frame();
// The failure messages waiting to be shown, taken.
std::vector<std::string> take_save_failures();
