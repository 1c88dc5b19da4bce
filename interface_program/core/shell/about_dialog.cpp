/*
 * Builds the modal about box. While it exists, the dialog marks kWinAbout in the program's
 * open-window set: the constructor adds it and the destructor removes it. The dialog shows the
 * program name and version, the legal texts, the current unit's id and the control version read
 * from the registration file. It has two buttons: OK accepts the dialog, and System Info looks up
 * a tool on PATH and starts it detached. If no tool can be started, a message box says so instead.
 */
#include "core/shell/about_dialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>

#include "core/shell/about_info.h"
#include "platform/registry.h"
#include "tarsel/loader.h"
#include "core/shell/icons.h"
#include "core/shell/program.h"
#include "core/shell/version_info.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace vantor {

AboutDialog::AboutDialog(Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_program(program)
{
    // Paired with the remove in the destructor, so the open-window set tracks this dialog's whole
    // lifetime.
    m_program.state().windows.add(kWinAbout);
    setWindowTitle(program.qtext(TextId::About));
    suite_help::setContextId(this, suite_help::topic::vantor32::kAbout);
    setWindowIcon(IconSet::programIcon());
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(IconSet::programIcon().pixmap(48, 48));
    auto* title = new QLabel(program.qtext(TextId::ProgramName) + " " + QString::fromStdString(program.versionText()), this);
    QFont bold = title->font();
    bold.setBold(true);
    // Makes the title 1.4 times the default font size, e.g. 9 pt becomes 12.6 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    title->setFont(bold);
    auto* copyright = new QLabel(QString::fromUtf8(kLegalCopyright), this);
    auto* trademark = new QLabel(QString::fromUtf8(kLegalTrademarks), this);
    auto* id = new QLabel(program.qtext(TextId::CompassIdLabel) + "\n" + QString::fromStdString(program.currentUnit().state.idString), this);
    id->setObjectName("compassId");
    // Shows "BADKEY" in place of a version when the control's registration lacks either key.
    const std::string version = registeredControlVersion(platform::Registry(tarsel::registrationFile()));
    m_controlVersion = new QLabel(QString::fromStdString(version) + "  " + program.qtext(TextId::OcxVersionLabel), this);
    m_controlVersion->setObjectName("controlVersion");

    auto* ok = new QPushButton(program.qtext(TextId::OkButton), this);
    ok->setDefault(true);
    m_systemInfo = new QPushButton("&System Info...", this);
    // The dialog's only wiring: OK closes, System Info starts the tool.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_systemInfo, &QPushButton::clicked, this, &AboutDialog::startSystemInfo);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(copyright, 1, 1);
    grid->addWidget(trademark, 2, 1);
    grid->addWidget(id, 3, 1);
    grid->addWidget(m_controlVersion, 4, 1);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(m_systemInfo, 1, 2);
    // Stretch on the empty row 5 takes the spare height, so the rows above keep their natural
    // size.
    grid->setRowStretch(5, 1);

    if (program.hiColor()) {
        QPalette pal = palette();
        pal.setBrush(QPalette::Window, IconSet::bandBackground(QSize(600, 260)));
        setPalette(pal);
        setAutoFillBackground(true);
    }
    // Sizes the dialog to its content first, so rect() is final when the dialog is centred on the
    // primary screen's available area.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

AboutDialog::~AboutDialog()
{
    m_program.state().windows.remove(kWinAbout);
}

QString AboutDialog::controlVersionText() const
{
    return m_controlVersion->text();
}

void AboutDialog::startSystemInfo()
{
    const char* path = std::getenv("PATH");
    // An unset PATH is treated as empty, which gives no directories to search, so the fallback
    // message is shown.
    const auto tool = findSystemInfoTool(path ? path : "");
    // A tool that is found but fails to start also ends in the fallback message.
    if (tool && QProcess::startDetached(QString::fromStdString(tool->string()), {}))
        return;
    m_program.messages().ask("System Information Is Unavailable At This Time", MessageIcon::None, MessageButtons::Ok);
}

}  // namespace vantor
