/*
 * A fixed-size modal About dialog. The constructor lays out the icon, the title and the Ok button.
 * Each time the program shows the dialog, showEvent fills in the title and centres it on its
 * owner, and Ok closes it as accepted.
 */
#include "app/ui/FrmAbout.h"

#include "app/GlobalObject.h"
#include "app/ui/ProgramIcon.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent), imgIcon(new QLabel(this)), lblTitle(new QLabel(this)),
      btn1(new QPushButton(QStringLiteral("&Ok"), this))
{
    setFixedSize(FormWidth, FormHeight);
    setModal(true);

    imgIcon->setPixmap(ProgramIcon().pixmap(48, 48));
    imgIcon->setFixedSize(48, 48);

    auto* top = new QHBoxLayout;
    top->addWidget(imgIcon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addWidget(lblTitle, 1, Qt::AlignVCenter);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1);
    btn1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(btn1, &QPushButton::clicked, this, &TfrmAbout::btn1Click);
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // Shown by the program, not restored from a minimised window: a restore
    // keeps what the user has changed since.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmAbout::FormShow()
{
    // Without a global object, the window title and the label stay empty.
    if (GlobalObject) {
        setWindowTitle(GlobalObject->Title());
        lblTitle->setText(GlobalObject->Title() + GlobalObject->VersionText());
    }
    // Centred on the main window.
    if (QWidget* owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        // Places the top-left corner half the dialog's size back from the owner's centre. With the
        // owner's centre at (600, 400), a 300 by 200 dialog lands at (450, 300).
        move(centre - QPoint(width() / 2, height() / 2));
    }
}

void TfrmAbout::btn1Click()
{
    accept();
}
