// The window menus on Qt: a menu bar is a list of QMenus shown on the main frame's QMenuBar,
// a popup is one QMenu; an item is a QAction carrying its command id. Check marks are
// checkable actions, made checkable only while checked so that an unchecked item shows no
// box. Also the About box and the modeless Set Time dialog.
#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <vector>

#include "platform/gui/main_window_access.h"
#include "platform/window_menu_backend.h"

namespace {

// The actions are found by command id. It is a multimap because several rows may carry the same
// id, and a change then reaches each of them. The pointers do not own: the actions belong to the
// menus in tops.
struct qt_menu {
    bool bar = false;
    std::vector<QMenu*> tops;  // the bar's titles, or the popup alone; owned here
    std::multimap<int, QAction*> actions;
};

std::map<menu_handle, std::unique_ptr<qt_menu>> menus;
// Handles count up from 1 and are not reused, which leaves 0 free to mean "none", as in attached.
menu_handle next_handle = 1;
menu_handle attached = 0;
// Turns null by itself when the dialog is deleted on closing, which is how open_set_time knows to
// make a new one.
QPointer<QDialog> set_time_dialog;

QString text_of(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The window procedure hears of every menu about to open, as WM_INITMENUPOPUP.
void watch_opening(QMenu* menu) {
    // aboutToShow comes before the menu is drawn and the message is delivered at once, so texts
    // and check marks changed in response are already right when it appears. A queued message
    // would arrive too late.
    QObject::connect(menu, &QMenu::aboutToShow, [] {
        window_message message;
        message.kind = window_message_kind::init_menu_popup;
        send_window_message_now(message);
    });
}

// Turns the flat rows into nested menus, using their levels and the stack in parents. On a bar,
// the levels 1 popup, 2 item, 2 popup, 3 item, 2 item give depths 0, 1, 1, 2, 1: the last row cuts
// the stack back to one entry and lands in the title's menu again. Rows that fit nowhere are
// dropped without an error.
menu_handle build(const std::vector<menu_entry>& rows, bool bar) {
    auto menu = std::make_unique<qt_menu>();
    menu->bar = bar;
    std::vector<QMenu*> parents;  // parents[k]: the menu that holds rows of level k + 1
    if (!bar) {
        menu->tops.push_back(new QMenu);
        watch_opening(menu->tops.back());
        parents.push_back(menu->tops.back());
    }
    for (const menu_entry& row : rows) {
        // A popup's own menu stands where a bar's title would: its rows are one level deeper.
        const int depth = row.level - 1 + (bar ? 0 : 1);
        // A row may go at most one level deeper than the menu opened before it. When a parent row
        // was dropped, its children fail this test too, instead of landing in the wrong menu.
        if (depth < 0 || depth > static_cast<int>(parents.size())) continue;
        // After the test above this can only shrink the stack, so no null parent is added.
        parents.resize(static_cast<std::size_t>(depth));
        QMenu* parent = depth > 0 ? parents[static_cast<std::size_t>(depth) - 1] : nullptr;
        if (bar && depth == 0) {
            // On the bar itself only a title that opens a menu is kept; a plain item or separator
            // is skipped.
            if (row.kind != menu_entry_kind::popup) continue;
            QMenu* top = new QMenu(text_of(row.text));
            watch_opening(top);
            menu->tops.push_back(top);
            parents.push_back(top);
            continue;
        }
        if (!parent) continue;
        switch (row.kind) {
            case menu_entry_kind::popup: {
                QMenu* child = parent->addMenu(text_of(row.text));
                parents.push_back(child);
                break;
            }
            case menu_entry_kind::separator:
                parent->addSeparator();
                break;
            case menu_entry_kind::item: {
                QAction* action = parent->addAction(text_of(row.text));
                // Copied out of the row because the lambda runs long after rows is gone.
                const int id = row.id;
                QObject::connect(action, &QAction::triggered, [id] {
                    window_message message;
                    message.kind = window_message_kind::command;
                    message.id = id;
                    // Queued, unlike the opening message, so the command runs from the message
                    // loop and not inside Qt's handling of the click.
                    queue_window_message(message);
                });
                menu->actions.emplace(id, action);
                break;
            }
        }
    }
    const menu_handle handle = next_handle++;
    menus[handle] = std::move(menu);
    return handle;
}

qt_menu* find(menu_handle handle) {
    const auto it = menus.find(handle);
    return it == menus.end() ? nullptr : it->second.get();
}

// An unknown handle is ignored, so destroying twice does no harm.
void destroy(menu_handle handle) {
    qt_menu* menu = find(handle);
    if (!menu) return;
    if (attached == handle) {
        // The bar lets go of the titles before they are deleted. The frame may be missing, but
        // attached is reset either way.
        if (QMainWindow* frame = qt_main_frame()) frame->menuBar()->clear();
        attached = 0;
    }
    // Deleting a top menu also deletes its submenus and actions, so the pointers in actions are
    // dead from here until the entry is erased.
    for (QMenu* top : menu->tops) delete top;
    menus.erase(handle);
}

// Puts the menu on the frame's bar in place of the one shown before. A handle that is 0, unknown
// or a popup's just removes the bar.
void attach(menu_handle handle) {
    QMainWindow* frame = qt_main_frame();
    if (!frame) return;
    QWidget* view = frame->centralWidget();
    // Measured before the bar changes, since clearing or hiding it can lay the frame out anew.
    // Until the frame is visible the view has no real height, so the requested one is used.
    const int view_height =
        view && frame->isVisible() ? view->height() : qt_requested_view_height();
    QMenuBar* bar = frame->menuBar();
    bar->clear();
    attached = 0;
    const qt_menu* menu = find(handle);
    if (menu && menu->bar) {
        // addMenu does not take ownership; the menus remain those of qt_menu and survive being
        // detached.
        for (QMenu* top : menu->tops) bar->addMenu(top);
        attached = handle;
    }
    bar->setVisible(attached != 0);
    // The view keeps its height: the frame grows or shrinks by what the bar takes.
    if (!frame->isFullScreen() && !frame->isMaximized() && view_height > 0) {
        // The size hint is asked because a bar that has just been filled may not be laid out yet.
        // With a view of 600 and a bar of 22 the frame becomes 622 high, and 600 again once the
        // bar is gone.
        const int bar_height = attached ? bar->sizeHint().height() : 0;
        frame->resize(frame->width(), view_height + bar_height);
    }
}

// Runs f on the actions with this id; an unknown handle or id does nothing, so the setters below
// need no checks of their own.
template <class F>
void each_action(menu_handle handle, int id, F f) {
    qt_menu* menu = find(handle);
    if (!menu) return;
    const auto [first, last] = menu->actions.equal_range(id);
    for (auto it = first; it != last; ++it) f(it->second);
}

void set_text(menu_handle handle, int id, const std::string& text) {
    each_action(handle, id, [&](QAction* a) { a->setText(text_of(text)); });
}

void set_checked(menu_handle handle, int id, bool checked) {
    each_action(handle, id, [&](QAction* a) {
        // Made checkable first, so the action can show the mark when setChecked arrives.
        a->setCheckable(checked);
        a->setChecked(checked);
    });
}

void set_enabled(menu_handle handle, int id, bool enabled) {
    each_action(handle, id, [&](QAction* a) { a->setEnabled(enabled); });
}

// Checks on the next turn of the event loop, then every 20 ms while a button is held. After 500
// further tries, about 10 seconds, it opens the popup regardless. The QPointer covers the menu
// being destroyed during the wait.
void open_when_released(QPointer<QMenu> popup, QPoint at, int tries) {
    QTimer::singleShot(tries == 0 ? 0 : 20, [popup, at, tries] {
        if (!popup) return;
        if (QGuiApplication::mouseButtons() != Qt::NoButton && tries < 500) {
            open_when_released(popup, at, tries + 1);
            return;
        }
        popup->popup(at);
    });
}

// x and y are in the view's coordinates. Returns before the popup is on screen; a choice made in
// it arrives later as a queued command. A bar's handle is refused.
void track(menu_handle handle, int x, int y) {
    qt_menu* menu = find(handle);
    QWindow* view = qt_main_view();
    if (!menu || menu->bar || menu->tops.empty() || !view) return;
    // The view holds the pointer while the button that asked for the popup is down, and a
    // popup that cannot take the pointer closes at once: it opens once the buttons are up.
    QMenu* popup = menu->tops.front();
    // Owned by the main frame, as a popup of the window it opens over.
    if (!popup->parentWidget() && qt_main_frame()) popup->setParent(qt_main_frame(), Qt::Popup);
    // The position is turned into screen coordinates now, so the popup opens where it was asked
    // for even if the window moves during the wait.
    open_when_released(popup, view->mapToGlobal(QPoint(x, y)), 0);
}

// Read from the bar as shown, not from the rows it was built from, so a changed title is included
// and the & of a shortcut stays in the text. Empty while no menu is attached.
std::vector<std::string> titles() {
    std::vector<std::string> result;
    QMainWindow* frame = qt_main_frame();
    if (!frame || !attached) return result;
    for (QAction* action : frame->menuBar()->actions())
        result.push_back(action->text().toStdString());
    return result;
}

// Modal: returns when the box is closed, so the dialog can live on the stack.
void about_box(const about_box_texts& texts) {
    QDialog dialog(qt_main_frame());
    dialog.setObjectName("about");
    dialog.setWindowTitle(text_of(texts.title));
    auto* layout = new QVBoxLayout(&dialog);
    for (const std::string* line : {&texts.caption, &texts.maker, &texts.credit1, &texts.credit2,
                                    &texts.joystick, &texts.processors, &texts.extensions}) {
        // Plain text keeps Qt from reading a line that looks like markup as rich text.
        auto* label = new QLabel(text_of(*line));
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}

// The Set Time dialog. The spin boxes keep each field in its range (the time fields wrap);
// the program checks the whole date again when it is applied.
class set_time_window : public QDialog {
  public:
    // The dialog keeps its own copy of the callbacks because it outlives the call that opens it;
    // whatever they capture has to live as long as the dialog.
    set_time_window(const set_time_texts& texts, const clock_fields& initial,
                    const set_time_callbacks& callbacks)
        : QDialog(qt_main_frame()), callbacks_(callbacks) {
        setObjectName("set_time");
        // close() therefore ends in deletion, so the dialog must be created with new and not be
        // touched after it has closed.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(text_of(texts.title));
        calendar_ = new QCalendarWidget;
        calendar_->setObjectName("calendar");
        calendar_->setDateRange(QDate(1, 1, 1), QDate(2999, 12, 31));
        calendar_->setStyleSheet(QStringLiteral(
            "QCalendarWidget QWidget { background-color: rgb(175, 175, 175); }"
            "QCalendarWidget QAbstractItemView { background-color: rgb(248, 244, 225); }"));
        year_ = spin("year", 1, 2999, false);
        hour_ = spin("hour", 0, 23, true);
        minute_ = spin("minute", 0, 59, true);
        second_ = spin("second", 0, 59, true);

        auto* date_box = new QGroupBox(text_of(texts.date_group));
        auto* date_layout = new QVBoxLayout(date_box);
        date_layout->addWidget(calendar_);
        auto* year_row = new QHBoxLayout;
        year_row->addWidget(new QLabel(text_of(texts.year)));
        year_row->addWidget(year_);
        date_layout->addLayout(year_row);

        auto* time_box = new QGroupBox(text_of(texts.time_group));
        auto* time_layout = new QHBoxLayout(time_box);
        time_layout->addWidget(hour_);
        time_layout->addWidget(new QLabel(text_of(texts.hour)));
        time_layout->addWidget(new QLabel(QStringLiteral(":")));
        time_layout->addWidget(minute_);
        time_layout->addWidget(new QLabel(text_of(texts.minute)));
        time_layout->addWidget(new QLabel(QStringLiteral(":")));
        time_layout->addWidget(second_);
        time_layout->addWidget(new QLabel(text_of(texts.second)));

        auto* present = button(texts.present_time, "present");
        auto* twenty = button(texts.twenty_hours, "twenty");
        auto* ok = button(texts.ok, "ok");
        auto* apply = button(texts.apply, "apply");
        auto* cancel = button(texts.cancel, "cancel");
        ok->setDefault(true);

        auto* layout = new QGridLayout(this);
        layout->addWidget(date_box, 0, 0, 1, 3);
        layout->addWidget(time_box, 1, 0, 1, 3);
        layout->addWidget(present, 2, 0);
        layout->addWidget(twenty, 2, 1);
        layout->addWidget(ok, 3, 0);
        layout->addWidget(apply, 3, 1);
        layout->addWidget(cancel, 3, 2);

        // Filled before the signals are connected, so the starting values do not set off the
        // handlers below.
        show_fields(initial);
        // The calendar and the year box update each other. The loop ends because both handlers
        // write only when the other side differs.
        connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
            if (calendar_->selectedDate().year() != year_->value())
                year_->setValue(calendar_->selectedDate().year());
        });
        connect(year_, &QSpinBox::valueChanged, this, [this](int year) {
            const QDate date = calendar_->selectedDate();
            // Starts from the 1st, which exists in any year, then goes forward to the old day or
            // the last of the month: from 29 February 2024 to 2023 it adds min(29, 28) - 1 = 27
            // days and lands on 28 February.
            QDate moved(year, date.month(), 1);
            moved = moved.addDays(std::min(date.day(), moved.daysInMonth()) - 1);
            if (moved.isValid() && moved != date) calendar_->setSelectedDate(moved);
        });
        // A rejected time leaves the dialog open with its values; Apply does the same work but
        // does not close it.
        connect(ok, &QPushButton::clicked, this, [this] {
            if (apply_fields()) close();
        });
        connect(apply, &QPushButton::clicked, this, [this] { apply_fields(); });
        connect(cancel, &QPushButton::clicked, this, [this] { close(); });
        connect(present, &QPushButton::clicked, this, [this] {
            if (callbacks_.present) show_fields(callbacks_.present());
        });
        // Changes the time fields and leaves the date alone; nothing reaches the program until OK
        // or Apply.
        connect(twenty, &QPushButton::clicked, this, [this] {
            hour_->setValue(20);
            minute_->setValue(0);
            second_->setValue(0);
        });
    }

  private:
    // The box has no parent yet; it becomes the dialog's when its layout is installed. With
    // wrapping, a step up from 59 goes to 0 in the same field without carrying into the next.
    QSpinBox* spin(const char* name, int low, int high, bool wrapping) {
        auto* box = new QSpinBox;
        box->setObjectName(name);
        box->setRange(low, high);
        box->setWrapping(wrapping);
        return box;
    }
    QPushButton* button(const std::string& text, const char* name) {
        auto* b = new QPushButton(text_of(text));
        b->setObjectName(name);
        // Otherwise a button with the focus would become the default one and take the Enter key
        // from OK.
        b->setAutoDefault(false);
        return b;
    }
    void show_fields(const clock_fields& f) {
        const QDate date(f.year, f.month, f.day);
        // The calendar goes first, so the year box then finds its year in place. An impossible
        // date leaves the selected day as it was, while the other fields are still set.
        if (date.isValid()) calendar_->setSelectedDate(date);
        year_->setValue(f.year);
        hour_->setValue(f.hour);
        minute_->setValue(f.minute);
        second_->setValue(f.second);
    }
    // Hands the fields to the program; true when it accepts them or no callback is set. On refusal
    // the message it filled in is shown and the dialog stays as it is.
    bool apply_fields() {
        // A number still being typed counts as it stands.
        for (QSpinBox* box : {year_, hour_, minute_, second_}) box->interpretText();
        clock_fields f;
        // Read after interpretText, because a year still being typed moves the calendar through
        // the year handler and may change the day.
        const QDate date = calendar_->selectedDate();
        f.year = year_->value();
        f.month = date.month();
        f.day = date.day();
        f.hour = hour_->value();
        f.minute = minute_->value();
        f.second = second_->value();
        std::string message;
        if (!callbacks_.apply || callbacks_.apply(f, message)) return true;
        QMessageBox::warning(this, windowTitle(), text_of(message));
        return false;
    }

    set_time_callbacks callbacks_;
    // Owned by Qt through the layouts; these pointers are for reading and setting the values.
    QCalendarWidget* calendar_ = nullptr;
    QSpinBox *year_ = nullptr, *hour_ = nullptr, *minute_ = nullptr, *second_ = nullptr;
};

// Keeps to one dialog: while it is open a second call just brings it forward, and the new texts,
// time and callbacks are ignored.
void open_set_time(const set_time_texts& texts, const clock_fields& initial,
                   const set_time_callbacks& callbacks) {
    if (set_time_dialog) {
        set_time_dialog->show();
        set_time_dialog->raise();
        set_time_dialog->activateWindow();
        return;
    }
    set_time_dialog = new set_time_window(texts, initial, callbacks);
    // show() returns at once, so the program goes on running while the dialog is open.
    set_time_dialog->show();
}

}  // namespace

// Hands the functions above to the window layer; no menu or dialog is created until one of them is
// called.
void install_qt_window_menus() {
    window_menu_backend backend;
    backend.create_menu_bar = [](const std::vector<menu_entry>& rows) { return build(rows, true); };
    backend.create_popup_menu = [](const std::vector<menu_entry>& rows) {
        return build(rows, false);
    };
    backend.destroy_menu = destroy;
    backend.attach_menu_bar = attach;
    backend.set_item_text = set_text;
    backend.set_item_checked = set_checked;
    backend.set_item_enabled = set_enabled;
    backend.track_popup = track;
    backend.menu_bar_titles = titles;
    backend.show_about_box = about_box;
    backend.open_set_time_dialog = open_set_time;
    set_window_menu_backend(backend);
}

// Has to run while the frame still exists: a popup that was opened is the frame's child and would
// be deleted with it, leaving a dead pointer in tops for destroy to delete again.
void release_qt_window_menus() {
    if (set_time_dialog) delete set_time_dialog.data();
    // The handles are copied first because destroy erases from menus, which would break a loop
    // over the map itself.
    std::vector<menu_handle> handles;
    for (const auto& [handle, menu] : menus) handles.push_back(handle);
    for (menu_handle handle : handles) destroy(handle);
}
