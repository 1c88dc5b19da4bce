/*
 * Lazily opens a program's compressed help file through a per-user help collection, and drives the
 * viewer window and context help. Help::prepare builds the QHelpEngine on first need. It
 * re-registers the file when its path or its size-and-time stamp has changed, and latches a broken
 * state when the collection or the registration fails. The show commands go through openViewer,
 * which calls prepare, creates the viewer once and brings it forward; they then open a page URL
 * that topicUrl builds from the topic table. An application-wide event filter turns F1 into a
 * topic request, and contextId walks up widget parents to find the topic number stored as a
 * dynamic property.
 */
#include "suite_help/help.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpSearchEngine>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "platform/locations.h"
#include "suite_help/help_viewer.h"
#include "suite_help/topics.h"

namespace suite_help {

namespace {

// Name of the dynamic property that setContextId writes and contextId reads; a widget without it
// reads as 0.
constexpr const char* kContextProperty = "helpContextId";
// Key of the collection's custom value that remembers the stamp of the file last registered.
constexpr const char* kStampKey = "helpFileStamp";

// The most recently constructed Help. The destructor clears it only when it still points at
// itself, so destroying an older Help leaves a newer one reachable.
Help* g_current = nullptr;

QString toQString(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// What tells a rebuilt help file from the one registered: its size and time.
QString stampOf(const QFileInfo& file)
{
    // A 48213-byte file gives "48213/" followed by its modification time in milliseconds. A change
    // in either part makes prepare re-register the file.
    return QString::number(file.size()) + "/" + QString::number(file.lastModified().toMSecsSinceEpoch());
}

}  // namespace

QString shippedHelpFile(const QString& programName)
{
    return toQString(platform::shippedDataDir()) + "/" + programName + ".qch";
}

Help::Help(HelpSetup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    // An empty indexDir is filled in here, so setup() reports the directory actually used.
    if (m_setup.indexDir.isEmpty())
        m_setup.indexDir = toQString(platform::userDataDir() / "HelpIndex");
    // Becoming current and filtering every event of the application is how F1 from any window
    // reaches eventFilter.
    g_current = this;
    qApp->installEventFilter(this);
}

Help::~Help()
{
    if (g_current == this)
        g_current = nullptr;
    // The viewer holds the engine's widgets; it goes first.
    delete m_viewer;
}

Help* Help::current() { return g_current; }

HelpViewer* Help::viewer() const { return m_viewer.data(); }

void Help::setNotInstalledHandler(std::function<void(const QString&)> handler) { m_notInstalled = std::move(handler); }

bool Help::installed() { return prepare(); }

QHelpEngine* Help::engine() { return prepare() ? m_engine.get() : nullptr; }

// Returns true once the engine exists. A failed collection or registration sets m_broken, so later
// calls fail at once without retrying. A missing or unreadable file is not latched and is checked
// again on each call.
bool Help::prepare()
{
    if (m_engine)
        return true;
    if (m_broken)
        return false;
    const QFileInfo file(m_setup.helpFile);
    // namespaceName is only asked of an existing file; an empty namespace means the file is absent
    // or is not a readable help file.
    const QString ns = file.isFile() ? QHelpEngineCore::namespaceName(file.absoluteFilePath()) : QString();
    if (ns.isEmpty())
        return false;

    // The user's collection names the shipped file; a collection that cannot
    // be written (a read-only home) is made in a temporary directory instead.
    const QString name = file.completeBaseName() + ".qhc";
    auto engine = std::make_unique<QHelpEngine>(QDir(m_setup.indexDir).filePath(name));
    engine->setReadOnly(false);
    // Taken when the index directory cannot be created or the collection there cannot be set up.
    // The temporary directory is kept in m_fallbackDir, so this collection lives as long as this
    // Help.
    if (!QDir().mkpath(m_setup.indexDir) || !engine->setupData()) {
        m_fallbackDir = std::make_unique<QTemporaryDir>();
        engine = std::make_unique<QHelpEngine>(QDir(m_fallbackDir->path()).filePath(name));
        engine->setReadOnly(false);
        if (!m_fallbackDir->isValid() || !engine->setupData()) {
            m_broken = true;
            return false;
        }
    }
    const QString path = file.absoluteFilePath();
    const QString stamp = stampOf(file);
    bool fresh = false;
    // The collection is re-registered when it names another path for this namespace or the stored
    // stamp differs. Every previously registered file is removed first, so the collection holds
    // only this one.
    if (engine->documentationFileName(ns) != path || engine->customValue(kStampKey).toString() != stamp) {
        for (const QString& registered : engine->registeredDocumentations())
            engine->unregisterDocumentation(registered);
        if (!engine->registerDocumentation(path)) {
            m_broken = true;
            return false;
        }
        // The stamp is stored only after registration succeeds, so a collection whose registration
        // failed still mismatches on the next start and is rebuilt then.
        engine->setCustomValue(kStampKey, stamp);
        fresh = true;
    }
    m_namespace = ns;
    m_engine = std::move(engine);

    QHelpSearchEngine* search = m_engine->searchEngine();
    // These connections are made once, on the engine kept for the life of this Help; they record
    // whether an index build is running and whether one has completed.
    connect(search, &QHelpSearchEngine::indexingStarted, this, [this] { m_indexing = true; });
    connect(search, &QHelpSearchEngine::indexingFinished, this, [this] {
        m_indexing = false;
        m_indexed = true;
    });
    // The engine builds the index by itself once it is set up, for a newly
    // registered file; one kept from before is already there.
    m_indexed = !fresh;
    return true;
}

QUrl Help::topicUrl(int number) const
{
    const std::optional<Topic> t = findTopic(number);
    const std::optional<Topic> fallback = findTopic(m_setup.contentsTopic);
    const std::string_view page = t ? t->page : fallback ? fallback->page : std::string_view("using-help");
    // The namespace is set by prepare, so the URL is only meaningful after prepare has succeeded.
    return QUrl(QStringLiteral("qthelp://%1/help/%2.html").arg(m_namespace, QString::fromUtf8(page.data(), static_cast<int>(page.size()))));
}

void Help::reportNotInstalled()
{
    // Without a handler the failure is silent; the command still returns false.
    if (m_notInstalled)
        m_notInstalled(m_setup.helpFile);
}

bool Help::openViewer()
{
    if (!prepare()) {
        reportNotInstalled();
        return false;
    }
    // The viewer is created once and kept; if it is ever deleted, the QPointer becomes null and
    // the next command makes a new one.
    if (!m_viewer)
        m_viewer = new HelpViewer(*m_engine, topicUrl(m_setup.contentsTopic), m_setup.title);
    // Asked from a modal dialog, the viewer must not be blocked by it: it
    // comes up modal itself, above the dialog, until it is closed.
    QWidget* modal = QApplication::activeModalWidget();
    // F1 in a modal dialog makes the viewer application-modal. With no modal window, or when the
    // viewer itself is the active modal window, it becomes non-modal.
    const Qt::WindowModality wanted = modal && modal != m_viewer ? Qt::ApplicationModal : Qt::NonModal;
    if (m_viewer->windowModality() != wanted) {
        // The window is hidden before its modality changes because Qt applies a new modality only
        // when the window is shown again.
        m_viewer->hide();
        m_viewer->setWindowModality(wanted);
    }
    m_viewer->show();
    // Clears only the minimized flag, so a minimized viewer comes back maximized or normal as it
    // was before.
    m_viewer->setWindowState(m_viewer->windowState() & ~Qt::WindowMinimized);
    m_viewer->raise();
    m_viewer->activateWindow();
    return true;
}

bool Help::showTopic(int number)
{
    if (!openViewer())
        return false;
    m_viewer->open(topicUrl(number));
    return true;
}

bool Help::showContents()
{
    if (!showTopic(m_setup.contentsTopic))
        return false;
    m_viewer->showTab(HelpViewer::Tab::Contents);
    return true;
}

bool Help::showIndex()
{
    if (!openViewer())
        return false;
    // The contents page is loaded only when nothing is shown yet, so reopening the Index keeps the
    // page the user was reading.
    if (m_viewer->currentUrl().isEmpty())
        m_viewer->open(topicUrl(m_setup.contentsTopic));
    m_viewer->showTab(HelpViewer::Tab::Index);
    return true;
}

bool Help::showSearch()
{
    if (!openViewer())
        return false;
    if (m_viewer->currentUrl().isEmpty())
        m_viewer->open(topicUrl(m_setup.contentsTopic));
    m_viewer->showTab(HelpViewer::Tab::Search);
    return true;
}

bool Help::showHowToUse() { return showTopic(topic::kUsingHelp); }

bool Help::waitForSearchIndex(int timeoutMs)
{
    if (!prepare())
        return false;
    QElapsedTimer clock;
    clock.start();
    // Keeps waiting while no index build has completed or one is running, and stops once the time
    // is used up.
    while ((m_indexing || !m_indexed) && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        connect(m_engine->searchEngine(), &QHelpSearchEngine::indexingFinished, &loop, &QEventLoop::quit);
        // Each round runs a nested loop that ends on indexingFinished or at the remaining time.
        // The minimum of 1 ms keeps the delay positive when the time is just used up. The loop and
        // its connection go away at the end of each round.
        QTimer::singleShot(std::max<qint64>(1, timeoutMs - clock.elapsed()), &loop, &QEventLoop::quit);
        loop.exec();
    }
    // True only when an index has been built and no rebuild is running; false on timeout or when
    // the help is not installed.
    return m_indexed && !m_indexing;
}

bool Help::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare F1 sent to a widget counts; Shift+F1 and other combinations pass through.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
            // The widget the key went to: the focus widget of the active window
            // (QApplication::focusWidget() may still name one in a window just closed).
            const QWidget* from = static_cast<QWidget*>(watched);
            // F1 inside the viewer opens the page about the viewer. Elsewhere it opens the nearest
            // context id, or the contents topic when none is set.
            if (m_viewer && from->window() == m_viewer)
                showHowToUse();
            else
                showTopic(contextId(from) ? contextId(from) : m_setup.contentsTopic);
            // Returning true consumes the key, so the widget never sees F1, even when the help is
            // missing.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void setContextId(QWidget* widget, int number) { widget->setProperty(kContextProperty, number); }

int contextId(const QWidget* widget)
{
    // For a dialog made with a parent, parentWidget leads on to that parent. A tab page without a
    // number therefore inherits its dialog's number, then its owner window's.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const int id = w->property(kContextProperty).toInt();
        if (id != 0)
            return id;
    }
    return 0;
}

bool showContextHelp(const QWidget* widget)
{
    Help* help = Help::current();
    if (!help)
        return false;
    const int id = contextId(widget);
    // With no context id anywhere up the chain, the contents topic is opened.
    return help->showTopic(id ? id : help->setup().contentsTopic);
}

}  // namespace suite_help
