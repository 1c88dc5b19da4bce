/*
 * Turns Markdown help pages into the help viewer's HTML with Qt's Markdown reader and checks them
 * as one book. readPage parses a single page: it gives headings anchors and margins, styles
 * tables, turns links to .md pages into .html links, and records the keywords, anchors, links and
 * pictures it meets. readBook parses the contents list, reads the contents page and then each
 * listed page once, and only when all are read checks every link, anchor and picture against them.
 * helpProject and writeBook take the finished Book and write the .qhp XML, the HTML pages and
 * copies of the pictures.
 */
#include "book.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QXmlStreamWriter>

namespace help_compiler {

namespace {

bool readText(const QString& file, QString& text)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    text = QString::fromUtf8(f.readAll());
    return true;
}

bool isExternal(const QString& link)
{
    // A scheme of two letters or more: "C:" is not one, and we have none.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(link).hasMatch();
}

// Links the viewer may hand to the desktop; anything else (file:, …) would
// reach outside the help.
bool isAllowedExternal(const QString& link)
{
    // The scheme is lowered before the comparison, so an upper-case "HTTPS" passes as well.
    const QString s = QUrl(link).scheme().toLower();
    return s == "https" || s == "http" || s == "mailto";
}

QString withoutAnchor(const QString& link) { return link.section('#', 0, 0); }
QString anchorOf(const QString& link) { return link.contains('#') ? link.section('#', 1) : QString(); }

// Tables get room in their cells and a thin rule; the Markdown reader makes
// them bare.
void styleTables(QTextFrame* frame)
{
    // Recurses into every child frame, so tables nested in other frames or tables are styled too;
    // row 0 gets the header shading.
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat f = table->format();
            f.setCellPadding(4);
            f.setCellSpacing(0);
            f.setBorder(1);
            f.setBorderCollapse(true);
            f.setBorderBrush(QBrush(QColor(0xb0, 0xb0, 0xb0)));
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setHeaderRowCount(1);
            table->setFormat(f);
            for (int c = 0; c < table->columns(); ++c) {
                QTextTableCellFormat cf = table->cellAt(0, c).format().toTableCellFormat();
                cf.setBackground(QColor(0xe8, 0xee, 0xf6));
                table->cellAt(0, c).setFormat(cf);
            }
        }
        styleTables(child);
    }
}

struct Rewrite {
    int position;
    int length;
    QString href;
};

}  // namespace

QString headingAnchor(const QString& heading)
{
    QString out;
    // Each space becomes one hyphen and every other character that is not a letter, digit, '-' or
    // '_' is dropped, so "A  B" gives "a--b" and "F2 (run)" gives "f2-run".
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == '-' || c == '_')
            out += c;
        else if (c == ' ')
            out += '-';
    }
    return out;
}

QString htmlName(const QString& markdownPath)
{
    QString s = markdownPath;
    // Only a ".md" ending is replaced; any other name just gets ".html" added, so "x.txt" becomes
    // "x.txt.html".
    if (s.endsWith(".md"))
        s.chop(3);
    return s + ".html";
}

QString resolveLink(const QString& from, const QString& link)
{
    if (isExternal(link))
        return {};
    const QString path = withoutAnchor(link);
    // A link that is only "#anchor" leads to the page it is written in.
    if (path.isEmpty())
        return from;
    const QString dir = QFileInfo(from).path();
    // A page at the root has "." as its directory; cleanPath folds "..", so
    // "../troubleshooting.md" written in "vantor32/main-window.md" gives "troubleshooting.md".
    return QDir::cleanPath(dir == "." ? path : dir + "/" + path);
}

bool readPage(const QString& root, const QString& path, Page& page, QString& error)
{
    QString text;
    if (!readText(root + "/" + path, text)) {
        error = path + ": cannot be read";
        return false;
    }
    page = Page{};
    page.path = path;

    static const QRegularExpression keywordsComment(QStringLiteral("<!--\\s*keywords:(.*?)-->"),
                                                     QRegularExpression::DotMatchesEverythingOption);
    // Only the first keywords comment counts: the non-greedy match stops at its own "-->" and may
    // span lines, and each keyword between ';' has its blanks collapsed, with empty ones dropped.
    if (const auto m = keywordsComment.match(text); m.hasMatch()) {
        for (const QString& k : m.captured(1).split(';')) {
            const QString keyword = k.simplified();
            if (!keyword.isEmpty())
                page.keywords << keyword;
        }
    }
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
    text.remove(comment);

    QTextDocument doc;
    doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);

    QList<Rewrite> rewrites;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level > 0) {
            const QString heading = block.text().trimmed();
            // Only the first level-1 heading becomes the title, but headings at every level get an
            // anchor.
            if (level == 1 && page.title.isEmpty())
                page.title = heading;
            const QString anchor = headingAnchor(heading);
            page.anchors << anchor;
            QTextCursor cursor(block);
            QTextBlockFormat bf = block.blockFormat();
            bf.setTopMargin(level == 1 ? 0 : 14);
            bf.setBottomMargin(6);
            cursor.setBlockFormat(bf);
            // Marking the whole heading as an anchor with the GitHub-style name lets links ending
            // in "#anchor" land on it in the viewer.
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat cf;
            cf.setAnchor(true);
            cf.setAnchorNames({anchor});
            cf.setForeground(QColor(0x1d, 0x3f, 0x73));
            cursor.mergeCharFormat(cf);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                page.images << format.toImageFormat().name();
                continue;
            }
            const QString href = format.anchorHref();
            if (href.isEmpty())
                continue;
            page.links << href;
            const QString target = withoutAnchor(href);
            // Only links to another .md page are rewritten, and they keep their anchor:
            // "other.md#x" becomes "other.html#x", while a bare "#x" and web links stay as
            // written.
            if (!isExternal(href) && target.endsWith(".md")) {
                const QString anchor = anchorOf(href);
                rewrites << Rewrite{fragment.position(), fragment.length(),
                                    htmlName(target) + (anchor.isEmpty() ? QString() : "#" + anchor)};
            }
        }
    }
    // The rewrites are applied after the walk so the fragments walked above keep their positions
    // and formats; merging only the href leaves the link's other formatting alone.
    for (const Rewrite& r : rewrites) {
        QTextCursor cursor(&doc);
        cursor.setPosition(r.position);
        cursor.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
        QTextCharFormat cf;
        cf.setAnchorHref(r.href);
        cursor.mergeCharFormat(cf);
    }
    // page.links keeps the links as written, .md names included, because readBook checks them
    // against the Markdown paths.
    page.links.removeDuplicates();
    page.images.removeDuplicates();
    styleTables(doc.rootFrame());

    doc.setMetaInformation(QTextDocument::DocumentTitle, page.title);
    page.html = doc.toHtml();
    // The viewer's own font, not the one of the machine that built the help.
    static const QRegularExpression bodyStyle(QStringLiteral("<body style=\"[^\"]*\">"));
    page.html.replace(bodyStyle, QStringLiteral("<body>"));
    return true;
}

QList<TocEntry> parseContents(const QString& markdown, const QString& pagePath, QStringList& errors)
{
    static const QRegularExpression item(QStringLiteral("^( *)[-*] \\[(.+)\\]\\(([^)]+)\\)\\s*$"));
    QList<TocEntry> top;
    bool inContents = false;
    // The open entries, one per level, as indexes into their parents' lists.
    QList<QList<TocEntry>*> levels{&top};
    int line = 0;
    for (const QString& text : markdown.split('\n')) {
        ++line;
        if (text.startsWith("## ")) {
            // Any "## " heading opens or closes the section, so only lines under "## Contents"
            // count, up to the next such heading; blank lines there are skipped, and every other
            // line must be an item.
            inContents = text.mid(3).trimmed() == "Contents";
            continue;
        }
        if (!inContents || text.trimmed().isEmpty())
            continue;
        const auto m = item.match(text);
        if (!m.hasMatch()) {
            errors << QString("%1:%2: not an entry of the contents list: %3").arg(pagePath).arg(line).arg(text.trimmed());
            continue;
        }
        const int indent = static_cast<int>(m.captured(1).size());
        const int level = indent / 2;
        // levels always holds one slot more than the depth of the last entry, so an item may go at
        // most one level deeper: after "- a" at level 0, an indent of 2 is accepted, while an
        // indent of 4, or any odd indent, is an error.
        if (indent % 2 != 0 || level >= levels.size()) {
            errors << QString("%1:%2: indented too far").arg(pagePath).arg(line);
            continue;
        }
        // Deeper slots are dropped before the append, because appending may move the list's
        // elements; the only element pointer kept, the previous last entry's children, is dropped
        // here or replaced below.
        levels.resize(level + 1);
        QList<TocEntry>* list = levels[level];
        list->append(TocEntry{m.captured(2).trimmed(), resolveLink(pagePath, m.captured(3).trimmed()), {}});
        levels.append(&list->last().children);
    }
    // An empty list is an error whether the section is missing or none of its lines was a valid
    // item.
    if (top.isEmpty())
        errors << pagePath + ": no \"## Contents\" list";
    return top;
}

namespace {

// Walks depth first in list order; a page listed twice keeps its first place, and the contents
// page seeded before the call is not added again.
void collectPages(const QList<TocEntry>& entries, QStringList& pages)
{
    for (const TocEntry& e : entries) {
        if (!pages.contains(e.page))
            pages << e.page;
        collectPages(e.children, pages);
    }
}

}  // namespace

Book readBook(const QString& root, const QString& contentsPage, const QString& name, QStringList& errors)
{
    Book book;
    book.name = name;
    book.contentsPage = contentsPage;
    QString markdown;
    if (!readText(root + "/" + contentsPage, markdown)) {
        errors << contentsPage + ": cannot be read";
        return book;
    }
    book.toc = parseContents(markdown, contentsPage, errors);

    QStringList paths{contentsPage};
    collectPages(book.toc, paths);
    for (const QString& path : paths) {
        Page page;
        QString error;
        if (!readPage(root, path, page, error)) {
            errors << error;
            // An unreadable page is left out of book.pages, so links to it also fault below.
            continue;
        }
        if (page.title.isEmpty())
            errors << path + ": no title (a level-1 heading)";
        book.pages << page;
    }
    if (!book.pages.isEmpty() && book.pages.first().path == contentsPage)
        book.title = book.pages.first().title;

    // These pointers into book.pages stay valid because the list is not changed after this point.
    QHash<QString, const Page*> byPath;
    for (const Page& p : book.pages)
        byPath.insert(p.path, &p);
    for (const Page& page : book.pages) {
        for (const QString& link : page.links) {
            // Web links are checked only for their scheme: http, https and mailto pass, and any
            // other scheme is a fault.
            if (isExternal(link)) {
                if (!isAllowedExternal(link))
                    errors << page.path + ": link " + link + " leaves the help";
                continue;
            }
            // The checks run after every page is read, so a link to a page later in the list is
            // found; a bare "#x" resolves to the page itself.
            const QString target = resolveLink(page.path, link);
            const Page* to = byPath.value(target, nullptr);
            if (!to) {
                errors << page.path + ": link " + link + " leads to no page of the " + name + " help";
                continue;
            }
            const QString anchor = anchorOf(link);
            // A link without an anchor needs only the page; a link with one also needs the anchor
            // among the target's heading anchors.
            if (!anchor.isEmpty() && !to->anchors.contains(anchor))
                errors << page.path + ": link " + link + " names no heading of " + target;
        }
        for (const QString& image : page.images) {
            const QString path = resolveLink(page.path, image);
            // A picture with a scheme resolves to empty and counts as missing; each found path is
            // listed once for the whole book.
            if (path.isEmpty() || !QFileInfo(root + "/" + path).isFile())
                errors << page.path + ": picture " + image + " is missing";
            else if (!book.images.contains(path))
                book.images << path;
        }
    }
    return book;
}

namespace {

void writeToc(QXmlStreamWriter& xml, const QList<TocEntry>& entries)
{
    for (const TocEntry& e : entries) {
        xml.writeStartElement("section");
        xml.writeAttribute("title", e.title);
        xml.writeAttribute("ref", htmlName(e.page));
        writeToc(xml, e.children);
        xml.writeEndElement();
    }
}

}  // namespace

QString helpProject(const Book& book, const QString& helpNamespace, const QString& virtualFolder)
{
    QString out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("QtHelpProject");
    xml.writeAttribute("version", "1.0");
    xml.writeTextElement("namespace", helpNamespace);
    xml.writeTextElement("virtualFolder", virtualFolder);
    xml.writeStartElement("filterSection");

    xml.writeStartElement("toc");
    // The contents page is the one top section, and the parsed list nests inside it.
    xml.writeStartElement("section");
    xml.writeAttribute("title", book.title);
    xml.writeAttribute("ref", htmlName(book.contentsPage));
    writeToc(xml, book.toc);
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement("keywords");
    for (const Page& page : book.pages) {
        // Each page is indexed under its title and its keywords, with repeats within that page
        // dropped.
        QStringList names{page.title};
        names << page.keywords;
        names.removeDuplicates();
        for (const QString& keyword : names) {
            xml.writeEmptyElement("keyword");
            xml.writeAttribute("name", keyword);
            xml.writeAttribute("ref", htmlName(page.path));
        }
    }
    xml.writeEndElement();

    xml.writeStartElement("files");
    for (const Page& page : book.pages)
        xml.writeTextElement("file", htmlName(page.path));
    for (const QString& image : book.images)
        xml.writeTextElement("file", image);
    xml.writeEndElement();

    xml.writeEndElement();  // filterSection
    xml.writeEndElement();  // QtHelpProject
    xml.writeEndDocument();
    return out;
}

namespace {

bool writeFile(const QString& file, const QByteArray& data, QString& error)
{
    // Missing parent directories are created first, so pictures in subfolders can be written; a
    // short write counts as a failure.
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        error = file + ": " + f.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool writeBook(const Book& book, const QString& root, const QString& outDir, const QString& helpNamespace,
               QString& error)
{
    // Stops at the first failure, and files written before it stay.
    for (const Page& page : book.pages)
        if (!writeFile(outDir + "/" + htmlName(page.path), page.html.toUtf8(), error))
            return false;
    for (const QString& image : book.images) {
        QFile in(root + "/" + image);
        if (!in.open(QIODevice::ReadOnly)) {
            error = in.fileName() + ": " + in.errorString();
            return false;
        }
        // Pictures are copied byte for byte to the same relative path under outDir.
        if (!writeFile(outDir + "/" + image, in.readAll(), error))
            return false;
    }
    // The .qhp is written last, with "help" as its virtual folder.
    return writeFile(outDir + "/" + book.name + ".qhp", helpProject(book, helpNamespace, "help").toUtf8(), error);
}

}  // namespace help_compiler
