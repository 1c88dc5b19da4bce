#pragma once
// A Vantor32 program for widget tests: its own program directory with the
// shipped text store, a configuration file, scripted message boxes, and
// controls from a factory the test chooses (a scripted fake, or the real
// control by ProgID).

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/fake_control.h"
#include "core/testing/shoot.h"
#include "core/testing/test_files.h"
#include "test_home.h"
#include "core/app/window_builders.h"
#include "core/shell/intro_dialog.h"
#include "core/shell/program.h"

namespace vantor::test {

struct ProgramFixture {
    testkit::ScopedTestHome home;
    std::filesystem::path programDir = home.root() / "bin";
    ScriptedMessages boxes;
    FakeFactory fakes;
    ControlFactory controls;  // when set, used instead of the fakes
    bool realBoxes = false;   // real message boxes (close them with BoxCloser) instead of `boxes`
    int exits = 0;
    std::unique_ptr<Program> program;

    explicit ProgramFixture(const std::string& ini, bool withStore = true, bool iniInProgramDir = true)
    {
        std::filesystem::create_directories(programDir);
        if (withStore)
            std::filesystem::copy_file(SHIPPED_TEXT_STORE, programDir / "Vantor32.RES");
        if (!ini.empty() || iniInProgramDir)
            writeFile(programDir / "Vantor32.INI", ini);
        fakes.prepare = factoryCompass;
    }

    Program& make(const std::string& baseName = "Vantor32")
    {
        ProgramOptions o;
        o.programDir = programDir;
        o.baseName = baseName;
        o.userConfigDir = home.configDir();
        o.dataDir = home.dataDir();
        o.messages = realBoxes ? nullptr : &boxes;
        o.controls = controls ? controls : fakes.factory();
        o.splashSeconds = 0;
        o.exitProgram = [this] { ++exits; };
        o.windows = windowBuilders();
        program = std::make_unique<Program>(std::move(o));
        return *program;
    }

    std::string ini() const { return readFile(programDir / "Vantor32.INI"); }
};

// Answers every real message box with its default button as soon as it is
// shown, and keeps its text.
class BoxCloser final : public QObject {
public:
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                QAbstractButton* enter = box->defaultButton();
                if (!enter && !box->buttons().isEmpty())
                    enter = box->buttons().first();
                if (enter)
                    enter->click();
            }
        });
        m_timer.start(1);
    }
    std::vector<std::string> texts;

private:
    QTimer m_timer;
};

// Runs steps on the intro dialog, one each time it is open and ready for
// input (not while a connection is being made).
class IntroScript final : public QObject {
public:
    using Step = std::function<void(IntroDialog&)>;
    IntroScript(Program& program, std::vector<Step> steps) : m_program(program), m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            IntroDialog* dialog = m_program.introDialog();
            if (!dialog || !dialog->isVisible() || !dialog->okButton()->isEnabled() || m_next >= m_steps.size())
                return;
            ++opened;
            m_steps[m_next++](*dialog);
        });
        m_timer.start(5);
    }
    std::size_t done() const { return m_next; }
    int opened = 0;

private:
    Program& m_program;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QTimer m_timer;
};

}  // namespace vantor::test
