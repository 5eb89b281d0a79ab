#pragma once

#include "shell/ui/Theme.h"

#include <Qsci/qsciscintilla.h>

#include <QStringList>

class QsciLexer;

namespace Larkspan {

// The program's text editor: line numbers, tabs of 4, one of seven colouring
// schemes, colours that follow the light or dark theme, and file drop.
class TTextEditor final : public QsciScintilla, public IThemeAware {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTextEditor)

public:
    explicit TTextEditor(QWidget* parent = nullptr);
    ~TTextEditor() override;

    // Colouring scheme by tag (EditorSchemes); an invalid tag selects none.
    int SchemeTag() const { return m_schemeTag; }
    QString SchemeName() const;
    void SetScheme(int tag);
    // False, and nothing changed, for an unknown name.
    bool SetSchemeByName(const QString& name);

    // Recolours gutter, paper and the JSON and XML schemes for the theme; a
    // scheme chosen later keeps following it.
    void ApplyTheme(bool dark);
    bool DarkTheme() const { return m_dark; }
    void ApplyThemeColours(bool dark) override;

    // Point size of the text; the line numbers take the same font.
    int FontSize() const;
    void SetFontSize(int points);

    bool WordWrap() const;
    void SetWordWrap(bool wrap);

    // The data editor's own editor offers no "Open editor".
    bool IsDataEditor() const { return m_dataEditor; }
    void SetDataEditor(bool dataEditor) { m_dataEditor = dataEditor; }

    // The whole text, as QsciScintilla::text gives it, read from the editor's
    // own bytes where they lie rather than copied out first: editor texts
    // may be megabytes.
    QString text() const;
    // Replaces the text and clears the undo history, as QsciScintilla's does,
    // without copying the old and the new text into that history first.
    void setText(const QString& text) override;
    using QsciScintilla::text;

    // The text as a list of lines and back (a final line break adds no line).
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    // Replaces the whole text as one step Undo takes back, keeping the steps
    // before it (setText would forget them).
    void ReplaceAllText(const QString& text);

    // Replaces the text with the file's; false, text untouched, when the file
    // cannot be read.
    bool LoadFile(const QString& path, QString* error = nullptr);
    // The last file loaded was not UTF-8 and was read as Windows-1252.
    bool FileReadAsAnsi() const { return m_fileReadAsAnsi; }

signals:
    // A dropped file could not be read.
    void fileDropFailed(const QString& path, const QString& error);
    // A dropped file was read as Windows-1252.
    void fileDroppedAsAnsi(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ApplyFont();
    bool AcceptsFileDrop(const QMimeData* mime) const;
    // Accepts or refuses a dragged file; false when the drag holds no file.
    bool AnswerFileDrag(QDragMoveEvent* event) const;

    int m_schemeTag = 0;
    QsciLexer* m_lexer = nullptr;
    bool m_dark = false;
    bool m_dataEditor = false;
    bool m_fileReadAsAnsi = false;
};

} // namespace Larkspan
