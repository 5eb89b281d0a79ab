#include "shell/ui/TextEditor.h"

#include "shell/EditorFiles.h"
#include "shell/EditorSchemes.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>


namespace Larkspan {

namespace {

constexpr int kLineNumberMargin = 0;
// A one-pixel coloured margin stands for the gutter's border line.
constexpr int kGutterBorderMargin = 1;

QsciLexer* CreateLexer(int tag, QObject* parent)
{
    switch (tag) {
    case EditorSchemes::HTML:
    case EditorSchemes::PHP: // the HTML lexer colours PHP between its tags
        return new QsciLexerHTML(parent);
    case EditorSchemes::JSON:
        return new QsciLexerJSON(parent);
    case EditorSchemes::XML:
        return new QsciLexerXML(parent);
    case EditorSchemes::JavaScript:
        return new QsciLexerJavaScript(parent);
    case EditorSchemes::CSS:
        return new QsciLexerCSS(parent);
    default:
        return nullptr;
    }
}

} // namespace

TTextEditor::TTextEditor(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTabWidth(4);
    setMarginType(kLineNumberMargin, NumberMargin);
    setMarginLineNumbers(kLineNumberMargin, true);
    setMarginWidth(kLineNumberMargin, QStringLiteral("00000"));
    setMarginType(kGutterBorderMargin, SymbolMarginColor);
    setMarginWidth(kGutterBorderMargin, 1);
    setMarginWidth(2, 0);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    ApplyTheme(Theme::DarkStyleActive());
}

TTextEditor::~TTextEditor()
{
    setLexer(nullptr);
}

QString TTextEditor::SchemeName() const
{
    return EditorSchemes::SchemeName(m_schemeTag);
}

void TTextEditor::SetScheme(int tag)
{
    if (!EditorSchemes::IsValidTag(tag))
        tag = EditorSchemes::None;
    QsciLexer* old = m_lexer;
    m_schemeTag = tag;
    m_lexer = CreateLexer(tag, this);
    setLexer(m_lexer);
    delete old;
    ApplyFont();
    // A new lexer starts with its own colours.
    ApplyTheme(m_dark);
}

bool TTextEditor::SetSchemeByName(const QString& name)
{
    const int tag = EditorSchemes::SchemeTagFromName(name);
    if (tag < 0)
        return false;
    SetScheme(tag);
    return true;
}

void TTextEditor::ApplyTheme(bool dark)
{
    // The theme's walk colours the editor and then calls ApplyThemeColours.
    Theme::RecurseApply(this, dark);
}

void TTextEditor::ApplyThemeColours(bool dark)
{
    m_dark = dark;
    setMarginBackgroundColor(kGutterBorderMargin, palette().color(QPalette::Window));
}

int TTextEditor::FontSize() const
{
    return font().pointSize();
}

void TTextEditor::SetFontSize(int points)
{
    QFont sized = font();
    sized.setPointSize(points);
    setFont(sized);
    ApplyFont();
}

void TTextEditor::ApplyFont()
{
    if (m_lexer) {
        m_lexer->setDefaultFont(font());
        m_lexer->setFont(font(), -1);
    }
    setMarginsFont(font());
    // The line numbers need room at the new size.
    setMarginWidth(kLineNumberMargin, QStringLiteral("00000"));
}

bool TTextEditor::WordWrap() const
{
    return wrapMode() != WrapNone;
}

void TTextEditor::SetWordWrap(bool wrap)
{
    setWrapMode(wrap ? WrapWord : WrapNone);
}

QString TTextEditor::text() const
{
    // The document's bytes in one piece, ending in a NUL.
    return bytesAsText(reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER)));
}

QStringList TTextEditor::Lines() const
{
    QString all = text();
    if (all.isEmpty())
        return {};
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = all.split(kLineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TTextEditor::setText(const QString& text)
{
    const bool collecting = SendScintilla(SCI_GETUNDOCOLLECTION) != 0;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    QsciScintilla::setText(text);
    SendScintilla(SCI_SETUNDOCOLLECTION, static_cast<unsigned long>(collecting));
}

void TTextEditor::SetLines(const QStringList& lines)
{
    setText(lines.join(QLatin1Char('\n')));
}

void TTextEditor::ReplaceAllText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    beginUndoAction();
    SendScintilla(SCI_SETTARGETRANGE, 0L, SendScintilla(SCI_GETLENGTH));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.constData());
    endUndoAction();
    setCursorPosition(0, 0);
}

bool TTextEditor::LoadFile(const QString& path, QString* error)
{
    bool readAsAnsi = false;
    const std::optional<QString> content = EditorFiles::ReadTextFile(path, error, &readAsAnsi);
    if (!content)
        return false;
    // The editor's text ends at a NUL character; loading such a file would
    // silently cut it short, and saving it again would lose the rest.
    if (content->contains(QChar(0))) {
        if (error)
            *error = QStringLiteral("The file holds a NUL character, which the editor cannot show.");
        return false;
    }
    setText(*content);
    m_fileReadAsAnsi = readAsAnsi;
    return true;
}

bool TTextEditor::AcceptsFileDrop(const QMimeData* mime) const
{
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return !urls.isEmpty() && urls.first().isLocalFile();
}

bool TTextEditor::AnswerFileDrag(QDragMoveEvent* event) const
{
    if (!AcceptsFileDrop(event->mimeData()))
        return false;
    if (isReadOnly())
        event->ignore();
    else
        event->acceptProposedAction();
    return true;
}

void TTextEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AnswerFileDrag(event))
        QsciScintilla::dragEnterEvent(event);
}

void TTextEditor::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AnswerFileDrag(event))
        QsciScintilla::dragMoveEvent(event);
}

void TTextEditor::dropEvent(QDropEvent* event)
{
    if (!AcceptsFileDrop(event->mimeData())) {
        QsciScintilla::dropEvent(event);
        return;
    }
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    const QString path = event->mimeData()->urls().first().toLocalFile();
    QString error;
    if (!LoadFile(path, &error))
        emit fileDropFailed(path, error);
    else if (m_fileReadAsAnsi)
        emit fileDroppedAsAnsi(path);
    event->acceptProposedAction();
}

} // namespace Larkspan
