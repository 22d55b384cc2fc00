/*
 * Serves the splash_backend hooks with one Qt widget. open_window holds that widget between
 * opening and closing, and the text and close hooks reach it only through this pointer. A new
 * status goes through set_status to paintEvent, which draws it and records it in painted_.
 * Opening, closing and main-thread status changes also pump Qt's events, so that their effect
 * shows without waiting for an event loop.
 */
#include "platform/gui/splash_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cstdio>

#include "platform/splash_backend.h"

namespace {

constexpr int splash_width = 512;
constexpr int splash_height = 384;

std::atomic<splash_window*> open_window{nullptr};

bool on_main_thread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Lets the window system map and paint the window while the main thread is busy loading.
void flush_window_system() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool open_qt_splash(const std::string& picture_path, const std::string& caption) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !on_main_thread())
        return false;
    auto* window =
        new splash_window(QString::fromStdString(picture_path), QString::fromStdString(caption));
    // Centred on the primary screen, halves rounded toward zero.
    QRect screen(0, 0, splash_width, splash_height);
    // On a 1920x1080 screen at 0,0 the corner lands at 960 - 256 = 704 and 540 - 192 = 348; with
    // no screen the rectangle is the splash's own size and the corner is 0,0.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->geometry();
    window->move(screen.x() + screen.width() / 2 - splash_width / 2,
                 screen.y() + screen.height() / 2 - splash_height / 2);
    window->show();
    window->raise();
    open_window.store(window);
    flush_window_system();
    return true;
}

void show_qt_splash_text(const std::string& status) {
    if (splash_window* window = open_window.load()) window->set_status(status);
}

void close_qt_splash() {
    // Clears the pointer before the delete, so current_splash_window no longer hands out the dying
    // window and a second close returns at once.
    splash_window* window = open_window.exchange(nullptr);
    if (!window) return;
    window->close();
    delete window;
    flush_window_system();
}

const splash_backend qt_splash_backend{open_qt_splash, show_qt_splash_text, close_qt_splash};

}  // namespace

splash_window::splash_window(const QString& picture_path, const QString& caption)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      caption_(caption) {
    setWindowTitle("Celvan");
    setFixedSize(splash_width, splash_height);
    // Qt no longer clears the background, so paintEvent has to fill every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A picture that cannot be read leaves the black background under the texts.
    if (!picture_.load(picture_path)) {
        std::fprintf(stderr, "Celvan: cannot read the splash picture %s\n",
                     picture_path.toLocal8Bit().constData());
        picture_ = QImage();
    }
    font_.setFamily("Tahoma");
    font_.setPixelSize(14);
    font_.setWeight(QFont::Normal);
    font_.setStyleStrategy(QFont::PreferAntialias);
}

void splash_window::set_status(const std::string& text) {
    {
        // The lock must be released before repaint(), which runs paintEvent at once; that takes
        // the same non-recursive mutex through status().
        std::lock_guard<std::mutex> hold(lock_);
        status_ = text;
    }
    if (on_main_thread()) {
        repaint();
        flush_window_system();
    } else {
        // Widgets may be touched only on their own thread, so the update is posted there; a call
        // still queued when the window is deleted is dropped.
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    }
}

std::string splash_window::status() const {
    std::lock_guard<std::mutex> hold(lock_);
    return status_;
}

std::vector<std::string> splash_window::painted_lines() const {
    std::lock_guard<std::mutex> hold(lock_);
    return painted_;
}

void splash_window::paintEvent(QPaintEvent*) {
    const std::string status = this->status();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_);
    painter.setFont(font_);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // drawText takes the baseline, hence the ascent added to each y.
    const int ascent = QFontMetrics(font_).ascent();
    // The positions are those of the text cell's top-left corner.
    painter.setPen(Qt::white);
    painter.drawText(QPoint(250, 9 + ascent), caption_);
    painter.setPen(QColor(153, 153, 153));
    painter.drawText(QPoint(13, 362 + ascent), QString::fromStdString(status));

    // Repaints of an unchanged line add nothing: painting A, A, B, A records A, B, A.
    std::lock_guard<std::mutex> hold(lock_);
    if (!status.empty() && (painted_.empty() || painted_.back() != status))
        painted_.push_back(status);
}

void install_splash_window() {
    set_splash_backend(&qt_splash_backend);
}

splash_window* current_splash_window() {
    return open_window.load();
}
