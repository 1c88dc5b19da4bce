#pragma once
// The help viewer: a window of its own beside the program, with the page on
// the right and, on the left, the Contents, the keyword Index and full-text
// Search; Back, Forward and Home on its toolbar.
//
// Pages come out of the help file through the help engine; links to the
// web open in the desktop's browser, never in the viewer.

#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

class QAction;
class QHelpContentWidget;
class QHelpEngine;
class QHelpIndexWidget;
class QHelpSearchQueryWidget;
class QHelpSearchResultWidget;
class QLineEdit;
class QTabWidget;
struct QHelpLink;

namespace suite_help {

// The page view: reads qthelp: URLs from the help engine.
class HelpBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(QHelpEngine& engine, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    QHelpEngine& m_engine;
};

class HelpViewer final : public QMainWindow {
    Q_OBJECT
public:
    enum class Tab { Contents, Index, Search };

    HelpViewer(QHelpEngine& engine, const QUrl& home, const QString& title, QWidget* parent = nullptr);

    void open(const QUrl& url);
    QUrl currentUrl() const;
    // The title of the page shown.
    QString pageTitle() const;
    void showTab(Tab tab);
    Tab currentTab() const;
    // Full-text search for `words`, as the Search tab's button runs it.
    void search(const QString& words);

    HelpBrowser* browser() const { return m_browser; }
    QHelpContentWidget* contents() const { return m_contents; }
    QHelpIndexWidget* index() const { return m_index; }
    QLineEdit* indexFilter() const { return m_indexFilter; }
    QHelpSearchQueryWidget* searchQuery() const { return m_searchQuery; }
    QHelpSearchResultWidget* searchResults() const { return m_searchResults; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* homeAction() const { return m_home; }

signals:
    void pageShown(const QUrl& url);

private:
    void build(const QString& title);
    void wire();
    void syncContents();
    void openIndexLinks(const QList<QHelpLink>& documents, const QString& keyword);

    QHelpEngine& m_engine;
    QUrl m_homeUrl;
    HelpBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QHelpContentWidget* m_contents = nullptr;
    QHelpIndexWidget* m_index = nullptr;
    QLineEdit* m_indexFilter = nullptr;
    QHelpSearchQueryWidget* m_searchQuery = nullptr;
    QHelpSearchResultWidget* m_searchResults = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    QAction* m_home = nullptr;
};

}  // namespace suite_help
