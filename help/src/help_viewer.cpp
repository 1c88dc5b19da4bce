/*
 * Shows the help file's pages in a main window. A QTextBrowser subclass fetches every qthelp:
 * resource from the help engine and hands web and mail links to the desktop. The window lays out
 * the engine's contents, index and search widgets as tabs beside the page. build creates and names
 * the widgets and must run before wire, which connects the toolbar actions, the tab widgets and
 * the browser's history and source signals. Every route to a page ends in open: Home, a contents
 * click, an index hit or a search result. Each page change then re-selects the matching contents
 * entry and emits pageShown.
 */
#include "suite_help/help_viewer.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace suite_help {

namespace {

bool isHelpUrl(const QUrl& url) { return url.scheme() == "qthelp"; }

// The URL is HTML-escaped, so a name containing "<" or "&" shows as text.
QString notFoundPage(const QUrl& url)
{
    return QStringLiteral("<html><body><h2>Page not found</h2><p>The help file has no page %1.</p></body></html>")
        .arg(url.toString().toHtmlEscaped());
}

}  // namespace

// ---- the page view -------------------------------------------------------------

HelpBrowser::HelpBrowser(QHelpEngine& engine, QWidget* parent) : QTextBrowser(parent), m_engine(engine)
{
    // Clicked links go through setSource and so through doSetSource below. With openExternalLinks
    // off, web links also come there instead of going straight to the desktop.
    setOpenLinks(true);
    setOpenExternalLinks(false);
    document()->setDocumentMargin(12);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Anything but qthelp: yields no data, so the browser loads nothing from disk or the network.
    // Relative links in a help page resolve against its qthelp: source and stay inside the help
    // file.
    if (!isHelpUrl(name))
        return {};
    const QByteArray data = m_engine.fileData(name);
    if (type == QTextDocument::HtmlResource)
        return data.isEmpty() ? notFoundPage(name) : QString::fromUtf8(data);
    return data;
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    // Web links go to the desktop's browser; the viewer shows only the help.
    if (!name.scheme().isEmpty() && !isHelpUrl(name)) {
        // Schemes other than http, https and mailto, such as file, are dropped. In both cases the
        // current page and history stay as they are. Relative and fragment-only links have no
        // scheme and go to the base class.
        const QString scheme = name.scheme().toLower();
        if (scheme == "http" || scheme == "https" || scheme == "mailto")
            QDesktopServices::openUrl(name);
        return;
    }
    QTextBrowser::doSetSource(name, type);
}

// ---- the window ----------------------------------------------------------------------

HelpViewer::HelpViewer(QHelpEngine& engine, const QUrl& home, const QString& title, QWidget* parent)
    : QMainWindow(parent), m_engine(engine), m_homeUrl(home)
{
    setObjectName("helpViewer");
    build(title);
    wire();
    // A window beside the program: the right part of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Width is three fifths of the available area, capped at 900; height is four fifths,
        // capped at 700. A 1920×1040 area gives 900×700, placed 20 pixels from the right edge and
        // 40 below the top.
        const QSize size(std::min(900, area.width() * 3 / 5), std::min(700, area.height() * 4 / 5));
        setGeometry(area.right() - size.width() - 20, area.top() + 40, size.width(), size.height());
    }
}

void HelpViewer::build(const QString& title)
{
    setWindowTitle(title);
    m_browser = new HelpBrowser(m_engine, this);
    m_browser->setObjectName("helpPage");

    // The content, index and search widgets come from the engine rather than being made here; the
    // tabs reparent them, which is why Help deletes the viewer before the engine.
    m_contents = m_engine.contentWidget();
    m_contents->setObjectName("helpContents");
    m_contents->setHeaderHidden(true);

    auto* indexPage = new QWidget(this);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(new QLabel(tr("&Type the first letters of a keyword:"), indexPage));
    m_indexFilter = new QLineEdit(indexPage);
    m_indexFilter->setObjectName("helpIndexFilter");
    m_indexFilter->setClearButtonEnabled(true);
    // The label is the first item in the layout, so item 0 is it; as its buddy, the filter
    // receives focus on Alt+T.
    qobject_cast<QLabel*>(indexLayout->itemAt(0)->widget())->setBuddy(m_indexFilter);
    indexLayout->addWidget(m_indexFilter);
    m_index = m_engine.indexWidget();
    m_index->setObjectName("helpIndex");
    indexLayout->addWidget(m_index);

    auto* searchPage = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchPage);
    m_searchQuery = m_engine.searchEngine()->queryWidget();
    m_searchQuery->setObjectName("helpSearchQuery");
    m_searchQuery->setCompactMode(true);
    m_searchResults = m_engine.searchEngine()->resultWidget();
    m_searchResults->setObjectName("helpSearchResults");
    searchLayout->addWidget(m_searchQuery);
    searchLayout->addWidget(m_searchResults, 1);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(m_contents, tr("&Contents"));
    m_tabs->addTab(indexPage, tr("&Index"));
    // Tabs are added as 0 Contents, 1 Index, 2 Search, the indexes that showTab and currentTab
    // rely on.
    m_tabs->addTab(searchPage, tr("&Search"));

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // Only the page grows when the window is resized; the tab column keeps its width, 260 pixels
    // to start.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    setCentralWidget(splitter);

    QToolBar* bar = addToolBar(tr("Navigation"));
    bar->setObjectName("helpNavigation");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back"));
    m_back->setShortcut(QKeySequence::Back);
    // Back and Forward start disabled and then follow the browser's history through wire.
    m_back->setEnabled(false);
    m_forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("&Forward"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setEnabled(false);
    m_home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("&Home"));
    m_home->setToolTip(tr("This program's contents page"));
}

void HelpViewer::wire()
{
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, [this] { open(m_homeUrl); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    // Every page change, from a link, history or open, re-selects the page in the contents and
    // notifies listeners.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        syncContents();
        emit pageShown(url);
    });

    connect(m_contents, &QHelpContentWidget::linkActivated, this, &HelpViewer::open);
    // The contents are read in the background; show where the page is once they are there.
    connect(m_engine.contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        // Expands only the top-level entries, then marks the shown page, which may have loaded
        // before the contents did.
        m_contents->expandToDepth(0);
        syncContents();
    });

    // Each keystroke narrows the keyword list; Enter opens the selected keyword.
    connect(m_indexFilter, &QLineEdit::textChanged, this, [this](const QString& text) { m_index->filterIndices(text); });
    connect(m_indexFilter, &QLineEdit::returnPressed, m_index, &QHelpIndexWidget::activateCurrentItem);
    // A keyword with one page opens it directly; one with several pages goes to openIndexLinks for
    // a choice.
    connect(m_index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& document, const QString&) { open(document.url); });
    connect(m_index, &QHelpIndexWidget::documentsActivated, this, &HelpViewer::openIndexLinks);

    QHelpSearchEngine* search = m_engine.searchEngine();
    // The query widget's search signal carries no text, so the input is read back from the widget.
    connect(m_searchQuery, &QHelpSearchQueryWidget::search, this, [this, search] { search->search(m_searchQuery->searchInput()); });
    connect(m_searchResults, &QHelpSearchResultWidget::requestShowLink, this, &HelpViewer::open);
}

void HelpViewer::open(const QUrl& url)
{
    // A link to an anchor on the page already shown only scrolls. Anything else, including the
    // same page without an anchor, goes through setSource.
    if (m_browser->source() == url.adjusted(QUrl::RemoveFragment) && !url.fragment().isEmpty())
        m_browser->scrollToAnchor(url.fragment());
    else
        m_browser->setSource(url);
}

QUrl HelpViewer::currentUrl() const { return m_browser->source(); }

QString HelpViewer::pageTitle() const { return m_browser->documentTitle(); }

void HelpViewer::showTab(Tab tab)
{
    switch (tab) {
    case Tab::Contents:
        m_tabs->setCurrentIndex(0);
        m_contents->setFocus();
        break;
    case Tab::Index:
        m_tabs->setCurrentIndex(1);
        m_indexFilter->setFocus();
        // Selecting the old filter text lets the first keystroke replace it.
        m_indexFilter->selectAll();
        break;
    case Tab::Search:
        m_tabs->setCurrentIndex(2);
        m_searchQuery->setFocus();
        break;
    }
}

HelpViewer::Tab HelpViewer::currentTab() const
{
    switch (m_tabs->currentIndex()) {
    case 1: return Tab::Index;
    case 2: return Tab::Search;
    // Index 0, and -1 for a tab widget without tabs, both read as Contents.
    default: return Tab::Contents;
    }
}

void HelpViewer::search(const QString& words)
{
    showTab(Tab::Search);
    // The words go into the field first, so the Search tab shows what was searched as if typed
    // there.
    m_searchQuery->setSearchInput(words);
    m_engine.searchEngine()->search(words);
}

void HelpViewer::syncContents()
{
    // An invalid index leaves the selection unchanged; it happens when the page is not in the
    // contents or the contents are still loading. contentsCreated calls this again later.
    const QModelIndex index = m_contents->indexOf(currentUrl());
    if (!index.isValid())
        return;
    m_contents->setCurrentIndex(index);
    m_contents->scrollTo(index);
}

void HelpViewer::openIndexLinks(const QList<QHelpLink>& documents, const QString& keyword)
{
    // A keyword of more than one page: the user picks one.
    auto* dialog = new QDialog(this);
    dialog->setObjectName("helpTopicsFound");
    // The dialog deletes itself once closed, so each call builds a fresh one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Topics Found"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(tr("Topics about \"%1\":").arg(keyword), dialog));
    auto* list = new QListWidget(dialog);
    for (const QHelpLink& d : documents) {
        auto* item = new QListWidgetItem(d.title, list);
        // Each row keeps its page URL in UserRole for choose to read back.
        item->setData(Qt::UserRole, d.url);
    }
    // The first row starts selected so Open works at once.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    // Shared by the Open button and by a double-click or Enter on a row. With an empty list no
    // page opens and the dialog just closes.
    const auto choose = [this, dialog, list] {
        if (const QListWidgetItem* item = list->currentItem())
            open(item->data(Qt::UserRole).toUrl());
        dialog->accept();
    };
    // The dialog is the connection context, so these connections end with it.
    connect(buttons, &QDialogButtonBox::accepted, dialog, choose);
    connect(list, &QListWidget::itemActivated, dialog, choose);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // open shows the dialog window-modal over the viewer and returns at once; the choice is
    // handled in the connected slots.
    dialog->open();
}

}  // namespace suite_help
