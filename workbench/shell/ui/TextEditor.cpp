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

#include <initializer_list>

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

void SetColour(QsciLexer& lexer, const QColor& colour, std::initializer_list<int> styles)
{
    for (const int style : styles)
        lexer.setColor(colour, style);
}

// Stand-in for the system "background" colour used by some scheme values.
// The desktop colour is dark, which would hide the text on a dark paper, so
// the dark theme uses the readable text colour instead.
QColor SystemBackgroundColour(bool dark, const QPalette& palette)
{
    return dark ? palette.color(QPalette::Text) : QColor(Qt::blue);
}

void ApplyJsonColours(QsciLexer& lexer, bool dark, const QPalette& palette)
{
    SetColour(lexer, dark ? QColor(0, 255, 255) : QColor(0, 0, 128), {QsciLexerJSON::Property});
    SetColour(lexer, dark ? QColor(0, 255, 0) : QColor(0, 128, 0), {QsciLexerJSON::Operator});
    SetColour(lexer, SystemBackgroundColour(dark, palette), {QsciLexerJSON::String, QsciLexerJSON::UnclosedString});
}

void ApplyXmlColours(QsciLexer& lexer, bool dark, const QPalette& palette)
{
    const QColor red = dark ? QColor(255, 0, 0) : QColor(128, 0, 0);
    SetColour(lexer, red, {QsciLexerHTML::Attribute, QsciLexerHTML::UnknownAttribute});
    SetColour(lexer, dark ? QColor(0, 255, 255) : QColor(0, 0, 128),
              {QsciLexerHTML::HTMLDoubleQuotedString, QsciLexerHTML::HTMLSingleQuotedString,
               QsciLexerHTML::HTMLValue});
    SetColour(lexer, dark ? QColor(255, 255, 0) : QColor(128, 128, 0), {QsciLexerHTML::CDATA});
    SetColour(lexer, SystemBackgroundColour(dark, palette),
              {QsciLexerHTML::SGMLDefault, QsciLexerHTML::SGMLCommand, QsciLexerHTML::SGMLParameter,
               QsciLexerHTML::SGMLDoubleQuotedString, QsciLexerHTML::SGMLSingleQuotedString});
    SetColour(lexer, red, {QsciLexerHTML::Tag, QsciLexerHTML::UnknownTag});
    SetColour(lexer, dark ? QColor(255, 255, 255) : QColor(0, 0, 0), {QsciLexerHTML::Default});
    SetColour(lexer, dark ? QColor(0, 255, 0) : QColor(0, 128, 0),
              {QsciLexerHTML::XMLTagEnd, QsciLexerHTML::XMLStart, QsciLexerHTML::XMLEnd,
               QsciLexerHTML::OtherInTag});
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
    ApplyColours();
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
    if (m_lexer) {
        m_lexer->setDefaultFont(font());
        m_lexer->setFont(font(), -1);
    }
    setLexer(m_lexer);
    delete old;
    ApplyColours();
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
    m_dark = dark;
    ApplyColours();
}

void TTextEditor::ApplyColours()
{
    const QPalette pal = palette();
    const QColor paper = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    if (m_lexer) {
        m_lexer->setDefaultPaper(paper);
        m_lexer->setPaper(paper, -1);
        m_lexer->setDefaultColor(text);
        if (m_schemeTag == EditorSchemes::JSON)
            ApplyJsonColours(*m_lexer, m_dark, pal);
        else if (m_schemeTag == EditorSchemes::XML)
            ApplyXmlColours(*m_lexer, m_dark, pal);
        // Re-reads the lexer's styles.
        setLexer(m_lexer);
    } else {
        setPaper(paper);
        setColor(text);
    }
    setCaretForegroundColor(text);
    setMarginsBackgroundColor(pal.color(QPalette::Button));
    setMarginsForegroundColor(pal.color(QPalette::WindowText));
    setMarginBackgroundColor(kGutterBorderMargin, pal.color(QPalette::Window));
}

bool TTextEditor::WordWrap() const
{
    return wrapMode() != WrapNone;
}

void TTextEditor::SetWordWrap(bool wrap)
{
    setWrapMode(wrap ? WrapWord : WrapNone);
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

void TTextEditor::SetLines(const QStringList& lines)
{
    setText(lines.join(QLatin1Char('\n')));
}

bool TTextEditor::LoadFile(const QString& path, QString* error)
{
    const std::optional<QString> content = EditorFiles::ReadTextFile(path, error);
    if (!content)
        return false;
    setText(*content);
    return true;
}

bool TTextEditor::AcceptsFileDrop(const QMimeData* mime) const
{
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return !urls.isEmpty() && urls.first().isLocalFile();
}

void TTextEditor::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptsFileDrop(event->mimeData())) {
        if (isReadOnly())
            event->ignore();
        else
            event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

void TTextEditor::dragMoveEvent(QDragMoveEvent* event)
{
    if (AcceptsFileDrop(event->mimeData())) {
        if (isReadOnly())
            event->ignore();
        else
            event->acceptProposedAction();
        return;
    }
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
    event->acceptProposedAction();
}

void ApplyEditorThemes(QWidget* root, bool dark)
{
    if (!root)
        return;
    if (auto* editor = qobject_cast<TTextEditor*>(root))
        editor->ApplyTheme(dark);
    for (TTextEditor* editor : root->findChildren<TTextEditor*>())
        editor->ApplyTheme(dark);
}

} // namespace Larkspan
