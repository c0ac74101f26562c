// Writes pictures of the kit's windows to the folder given (scripts/screens.sh), so a person can
// look at the message boxes and the image buttons without running the programs.
#include "app/kit/bitmap_button.h"
#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "tests/kit/tour_frame.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include <cstdio>

using namespace vdkit;

// Shows each message box in turn and saves its picture, then builds a panel with two rows of image
// buttons and saves it whole and button by button. TourFrame supplies the resource package and the
// output paths and counts failed saves. A failed picture does not stop the tour; it turns the exit
// code from finish into 1.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vdtour::TourFrame tour(argc, argv, "kit_tour");
    // This has to come before package(), which dereferences a pointer that is still null when the
    // arguments or the machine setup failed.
    if (tour.status() != 0) return tour.status();
    const ResourcePackage& package = tour.package();
    auto save = [&](QWidget& widget, const QString& name) { tour.save(widget, name); };

    // The name becomes the picture's file name, and type joins a button set with an optional icon
    // by a bitwise or.
    struct Box {
        const char* name;
        CMessageDlg::Form form;
        unsigned type;
        const char* text;
    };
    const Box boxes[] = {
        {"message_ok", CMessageDlg::Form::Main, mb::kOk, "The profile was saved."},
        {"message_okcancel_hand", CMessageDlg::Form::Main, mb::kOkCancel | mb::kIconHand,
         "The adapter could not be initialised (0xd0010002).\n\nThe library of the adapter's chip cannot be loaded."},
        {"message_abortretryignore", CMessageDlg::Form::Main, mb::kAbortRetryIgnore,
         "The profile file cannot be read."},
        {"message_yesnocancel", CMessageDlg::Form::Main, mb::kYesNoCancel,
         "Save the changes to the profile \"Home & Office\"?"},
        {"message_yesno", CMessageDlg::Form::Main, mb::kYesNo, "Do you want to delete the profile?"},
        {"message_retrycancel_info", CMessageDlg::Form::Main, mb::kRetryCancel | mb::kIconAsterisk,
         "No wireless network was found. Move closer to the access point and search again."},
        {"message_long", CMessageDlg::Form::Main, mb::kOk | mb::kIconAsterisk,
         "Wireless Zero Configuration controls this adapter at the moment. Veradynite can connect to the networks of your "
         "profiles only while it controls the adapter itself; while the system's service does, the profiles are kept in the "
         "service's list of preferred networks and the service chooses among them. Let Veradynite control the adapter from the "
         "options dialog, or keep the system's service and manage the networks there. Every profile you stored stays as it is."},
        {"message_agent_yesno", CMessageDlg::Form::Agent, mb::kYesNo,
         "The icon of the adapter \"Wireless LAN Card\" will be hidden. Hide it?"},
        {"message_agent_ok", CMessageDlg::Form::Agent, mb::kOk, "The radio is off."},
    };
    for (const Box& box : boxes) {
        CMessageDlg dialog(package, box.form, nullptr, nullptr, 1280);
        dialog.prepare(box.text, "Veradynite ", box.type);
        // show returns at once, so the dialog can be grabbed without anyone answering it; it is
        // destroyed at the end of each pass.
        dialog.show();
        save(dialog, box.name);
    }

    // The image buttons of both forms in each state, on the dialogs' background.
    QWidget panel;
    QPalette palette = panel.palette();
    palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(package.image(CMessageDlg::kBackground))));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&panel);
    const char* states[] = {"normal", "focused", "pressed", "hovered", "disabled"};
    // Filled row by row, so a button's index is row * 5 + state. The loops below rely on this
    // order: the pressed button of the agent row is 1 * 5 + 2 = 7.
    QList<CBitmapButtonEx*> buttons;
    for (int row = 0; row < 2; ++row) {
        const auto caption = row == 0 ? CBitmapButtonEx::Caption::Smooth : CBitmapButtonEx::Caption::Plain;
        grid->addWidget(new QLabel(row == 0 ? "main" : "agent"), row, 0);
        for (int state = 0; state < 5; ++state) {
            auto* button = new CBitmapButtonEx(package, CMessageDlg::kButtonStrip, QSize(99, 22), kMaskColour, caption,
                                               &panel);
            // The second row gets an overlong caption to show how the button draws text that does
            // not fit its 99 pixels.
            button->setText(row == 0 ? "&Yes" : "A caption too long to fit");
            button->setTextStyle(true);
            grid->addWidget(button, row, state + 1);
            buttons << button;
        }
    }
    panel.show();
    panel.activateWindow();  // the focused picture needs an active window
    // Delivers the pending show and activation events before the states are set, as the focus
    // needs a window that is already active.
    QCoreApplication::processEvents();
    for (int row = 0; row < 2; ++row) {
        // Points into the list's own storage, so the list must not grow while b is in use.
        CBitmapButtonEx* const* b = buttons.data() + row * 5;
        b[2]->setDown(true);
        // The hovered state comes from a made-up mouse move with no button held, at a point inside
        // the 22-pixel-high button, so the real pointer plays no part.
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), b[3]->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(b[3], &move);
        b[4]->setEnabled(false);
    }
    // One widget at a time can hold the focus, so the panel's picture shows the focused state in
    // the main row alone.
    buttons[1]->setFocus();
    if (!panel.grab().save(tour.path("bitmap_buttons"))) tour.failed();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        if (i % 5 == 1) buttons[i]->setFocus();  // one focus at a time
        // For example, i = 6 is past the first five and 6 % 5 = 1, which gives
        // bitmap_button_agent_focused.
        save(*buttons[i], QStringLiteral("bitmap_button_%1_%2").arg(i < 5 ? "main" : "agent", states[i % 5]));
    }
    return tour.finish();
}
