#pragma once
// A program's help: its help file (a Qt compressed help file built from the
// pages in help/pages), the viewer window, and context help.
//
// Context help works like a window's help context id: a window, a dialog or
// a tab page carries a topic number (setContextId); F1 anywhere opens the
// topic of the focused widget's nearest carrier, and a Help button opens the
// topic of its own window or tab (showContextHelp). The numbers and their
// pages are in topics.h.
//
// The help file is read through a help collection of the user's own
// (HelpIndex/ in the data home), which also holds the full-text search
// index; the shipped file is never written. When the help file is missing
// or broken, every command reports that through the program's own handler
// (the program's wording and message service) and opens nothing.
//
// Threading: the window thread only. One Help per program; the latest made
// is the one F1 and Help buttons reach (Help::current()).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QHelpEngine;
class QTemporaryDir;
class QWidget;

namespace suite_help {

class HelpViewer;

struct HelpSetup {
    QString helpFile;       // the program's .qch
    QString title;          // the viewer's caption: "Vantor Interface Help"
    int contentsTopic = 0;  // what Contents and Home open
    QString indexDir;       // where the collection and the search index live; empty: HelpIndex/ in the data home
};

// Where a program's help file is shipped: beside its numbered texts and
// default configuration (platform::shippedDataDir()), named after the
// program ("Vantor32.qch").
QString shippedHelpFile(const QString& programName);

class Help final : public QObject {
    Q_OBJECT
public:
    explicit Help(HelpSetup setup, QObject* parent = nullptr);
    ~Help() override;

    // The Help of the running program; null when there is none.
    static Help* current();

    const HelpSetup& setup() const { return m_setup; }
    QString helpFile() const { return m_setup.helpFile; }
    // The help file is there and readable.
    bool installed();

    // Each opens the viewer (or brings it to front) and returns true; when
    // the help is not installed, it tells the not-installed handler and
    // returns false.
    bool showTopic(int number);
    bool showContents();
    // The keyword index, its field ready for typing.
    bool showIndex();
    // Full-text search, its field ready for typing.
    bool showSearch();
    // The page about the viewer itself.
    bool showHowToUse();

    // How the program tells its user that the help file is missing.
    void setNotInstalledHandler(std::function<void(const QString& helpFile)> handler);

    // The viewer, once a command has opened it.
    HelpViewer* viewer() const;
    QHelpEngine* engine();
    // The page a topic number opens in this help.
    QUrl topicUrl(int number) const;
    // Waits, with window events running, until the search index is built.
    bool waitForSearchIndex(int timeoutMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool prepare();
    bool openViewer();
    void reportNotInstalled();

    HelpSetup m_setup;
    std::unique_ptr<QTemporaryDir> m_fallbackDir;
    std::unique_ptr<QHelpEngine> m_engine;
    QString m_namespace;
    QPointer<HelpViewer> m_viewer;
    std::function<void(const QString&)> m_notInstalled;
    bool m_indexing = false;
    bool m_indexed = false;  // the index has been brought up to date once
    bool m_broken = false;
};

// The topic a widget's help is about: its own context id or its nearest
// ancestor's (through parents and windows); 0 when none carries one.
void setContextId(QWidget* widget, int number);
int contextId(const QWidget* widget);

// What a Help button does: the topic of `widget`'s context in the running
// program's help. False when there is no help or it is not installed.
bool showContextHelp(const QWidget* widget);

}  // namespace suite_help
