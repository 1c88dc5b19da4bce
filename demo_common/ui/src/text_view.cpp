/*
 * Implements the text view: a read-only, unwrapped monospace pane that shows received lines newest
 * first, with Run/Stop, Clear, Save to File and two navigation buttons, plus a pair of format
 * options when the setup names formats. addLine passes each line to the TextOutput, which trims
 * the text, and also to the SavedFile once Save to File has started one. refresh() redraws the
 * pane from the TextOutput's text. updateButtons decides which buttons work from the running flag
 * and the commands-enabled state kept by ViewWindow, and the session's ending signal closes the
 * file.
 */
#include "demo_ui/text_view.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <ctime>

namespace demo_ui {

TextView::TextView(DemoSession& session, const TextSetup& setup, QWidget* parent) : ViewWindow(session, parent)
{
    setWindowTitle(setup.caption);
    QWidget* area = centralWidget();

    m_text = new QPlainTextEdit(area);
    m_text->setObjectName("Text1");
    m_text->setReadOnly(true);
    m_text->setFont(QFont("Monospace"));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    place(m_text, {20, 20, 690, 640});

    int y = 20;
    // The format box exists only when the setup gives captions. Then m_formats and both options
    // are non-null, and every control below moves down 125 design pixels.
    if (!setup.formats.isEmpty()) {
        m_formats = new QGroupBox(tr("Data Output Formats"), area);
        auto* layout = new QVBoxLayout(m_formats);
        for (int i = 0; i < 2; ++i) {
            m_options[std::size_t(i)] = new QRadioButton(m_formats);
            layout->addWidget(m_options[std::size_t(i)]);
            connect(m_options[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { emit formatClicked(i); });
        }
        setFormatCaptions(setup.formats);
        m_options[0]->setChecked(true);
        place(m_formats, {730, y, 250, 110});
        y += 125;
    }
    m_run = new QPushButton(tr("Run"), area);
    m_stop = new QPushButton(tr("Stop"), area);
    m_clear = new QPushButton(tr("Clear"), area);
    m_save = new QPushButton(tr("Save to File"), area);
    m_toFirst = new QPushButton(setup.toFirst, area);
    m_toGraph = new QPushButton(setup.toGraph, area);
    // Run and Stop share one rectangle; updateButtons shows exactly one of them.
    place(m_run, {730, y, 250, 50});
    place(m_stop, {730, y, 250, 50});
    place(m_clear, {730, y + 60, 250, 42});
    place(m_save, {730, y + 110, 250, 42});
    place(m_toFirst, {730, y + 175, 250, 42});
    place(m_toGraph, {730, y + 225, 250, 42});
    m_saving = new QLabel(area);
    m_saving->setWordWrap(true);
    m_saving->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    place(m_saving, {730, y + 280, 250, 100});
    place(MakeLogo(area), {730, 580, 250, 80});

    QAction* exit = menuBar()->addAction(tr("E&xit"));
    m_about = menuBar()->addAction(tr("A&bout"));
    connect(exit, &QAction::triggered, this, [this] { m_session.end(); });
    connect(m_about, &QAction::triggered, this, &TextView::aboutClicked);
    connect(m_run, &QPushButton::clicked, this, &TextView::runClicked);
    connect(m_stop, &QPushButton::clicked, this, &TextView::stopClicked);
    connect(m_clear, &QPushButton::clicked, this, &TextView::clearText);
    connect(m_save, &QPushButton::clicked, this, &TextView::save);
    connect(m_toFirst, &QPushButton::clicked, this, &TextView::firstClicked);
    connect(m_toGraph, &QPushButton::clicked, this, &TextView::graphClicked);
    // Whatever ends the program, the saved file is complete and closed.
    connect(&m_session, &DemoSession::ending, this, [this] { m_file.close(); });
    setRunning(false);
    showSaving();
}

void TextView::addMenuBeforeAbout(QAction* menuOrAction) { menuBar()->insertAction(m_about, menuOrAction); }

QRadioButton* TextView::formatOption(int index) const
{
    // Gives null for any index other than 0 or 1. Without a format box it gives null for those
    // too, since the options were never created.
    return index >= 0 && index < 2 ? m_options[std::size_t(index)] : nullptr;
}

void TextView::setFormatCaptions(const QStringList& captions)
{
    // Only as many options as there are captions get text; a third caption and any later ones are
    // ignored.
    for (int i = 0; i < 2 && i < captions.size(); ++i)
        if (m_options[std::size_t(i)])
            m_options[std::size_t(i)]->setText(captions[i]);
}

int TextView::selectedFormat() const { return m_options[1] && m_options[1]->isChecked() ? 1 : 0; }

void TextView::selectFormat(int index)
{
    if (QRadioButton* option = formatOption(index))
        option->setChecked(true);
}

void TextView::addLine(const std::string& line)
{
    m_output.prepend(line);
    if (m_file.isOpen()) {
        std::string error;
        // A failed append gives the file up, so showSaving empties the label before the message
        // explains why.
        if (!m_file.append(line, error)) {
            showSaving();
            m_session.dialogs().message({tr("Save to File").toStdString(),
                                         "The lines can no longer be saved to " + m_file.path() + ": " + error,
                                         demo_link::MessageIcon::Exclamation});
        }
    }
    refresh();
}

void TextView::setStatusText(const QString& text)
{
    m_output.setText(text.toStdString());
    refresh();
    // repaint draws the pane at once instead of waiting for the event loop.
    m_text->repaint();
}

void TextView::clearText()
{
    m_output.clear();
    refresh();
}

QString TextView::shownText() const { return m_text->toPlainText(); }

void TextView::refresh()
{
    // The lines keep their CR LF (or CR and the LF added) for the file; on
    // screen a line break is enough.
    QString shown = QString::fromStdString(m_output.text());
    shown.replace("\r\n", "\n").replace('\r', '\n');
    m_text->setPlainText(shown);
}

void TextView::save()
{
    demo_views::SaveFileRequest request;
    request.title = "Save As";
    request.initialName = "Data.txt";
    request.filters = {"All Files (*)", "Text Files (*.txt)"};
    // Index 1 offers Text Files (*.txt) first.
    request.selected = 1;
    const std::optional<std::string> path = m_session.dialogs().askSaveFile(request);
    if (!path)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The local time goes into the file's header.
    localtime_r(&now, &local);
    std::string error;
    if (!m_file.start(*path, m_output.text(), local, error))
        m_session.dialogs().message({"Save to File", "Could not save to " + *path + ": " + error,
                                     demo_link::MessageIcon::Exclamation});
    // Runs after both success and failure, so the label always matches whether a file is open.
    showSaving();
}

void TextView::showSaving()
{
    m_saving->setText(m_file.isOpen()
                          ? tr("Saving to %1; lines received are added as they arrive.")
                                .arg(QDir::toNativeSeparators(QString::fromStdString(m_file.path())))
                          : QString());
}

void TextView::setRunning(bool running)
{
    m_running = running;
    // updateButtons runs first, so the control that takes focus is the one now visible.
    updateButtons();
    (running ? m_stop : m_run)->setFocus();
}

void TextView::updateButtons()
{
    // Idle means not running with commands enabled, and every button except Stop and Clear needs
    // it. Clear stays usable during a run even when commands are disabled, while Stop needs both a
    // run and enabled commands.
    const bool idle = !m_running && commandsEnabled();
    m_run->setVisible(!m_running);
    m_run->setEnabled(idle);
    m_stop->setVisible(m_running);
    m_stop->setEnabled(m_running && commandsEnabled());
    m_save->setEnabled(idle);
    m_toFirst->setEnabled(idle);
    m_toGraph->setEnabled(idle);
    m_clear->setEnabled(m_running || commandsEnabled());
    if (m_formats)
        m_formats->setEnabled(idle);
}

// The argument is ignored because commandsEnabled() already holds the new value when this is
// called.
void TextView::enableCommands(bool) { updateButtons(); }

}  // namespace demo_ui
