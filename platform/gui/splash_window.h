#pragma once
// The Qt splash window: picture, program caption and one status line. It lives on the main
// thread; status lines from the loading steps repaint it at once.
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <mutex>
#include <string>
#include <vector>

class splash_window : public QWidget {
  public:
    splash_window(const QString& picture_path, const QString& caption);

    // Callable from any thread: the main thread repaints at once, others queue a repaint.
    void set_status(const std::string& text);
    std::string status() const;
    QString caption() const { return caption_; }
    bool picture_loaded() const { return !picture_.isNull(); }
    // Every distinct status line painted so far, in order.
    std::vector<std::string> painted_lines() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    QString caption_;
    QFont font_;
    mutable std::mutex lock_;
    std::string status_;
    std::vector<std::string> painted_;
};

// Installs the Qt backend of the splash window (a QApplication must exist).
void install_splash_window();
// The open splash window, or nullptr.
splash_window* current_splash_window();
