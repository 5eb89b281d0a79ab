#include "tools/ui/UIEditor.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/EditorMenu.h"
#include "shell/ui/TextEditor.h"
#include "shell/ui/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace Larkspan {
namespace {

constexpr int kClientWidth = 628;
constexpr int kClientHeight = 442;
// Consolas 13 pixels high at 96 dots an inch.
constexpr int kInitialFontSize = 10;
constexpr int kFontButtonWidth = 32;
constexpr int kCountPanelWidth = 120;

struct TFormatterItem {
    const char* caption;
    TDataFormat format;
};

constexpr std::array<TFormatterItem, 5> kFormatterItems{{
    {"JSON", TDataFormat::Json},
    {"HTML", TDataFormat::Html},
    {"XML", TDataFormat::Xml},
    {"Encode HTML characters", TDataFormat::EncodeHtml},
    {"Decode HTML characters", TDataFormat::DecodeHtml},
}};

QFont EditorFont()
{
    QFont font(QStringLiteral("Consolas"));
    // Where Consolas is missing, the system's fixed-width font.
    font.setFamilies({QStringLiteral("Consolas"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(kInitialFontSize);
    return font;
}

} // namespace

TFormEditor::TFormEditor(IShell& shell, TEditorMenu* editorMenu, QWidget* parent)
    : QDialog(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("FormEditor"));
    setWindowTitle(QStringLiteral("Data editor"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildButtonRow());
    BuildEditor(editorMenu);
    layout->addWidget(m_editor, 1);
    layout->addWidget(BuildStatusBar());
    resize(kClientWidth, kClientHeight);

    Theme::RecurseApply(this, m_shell.DarkThemeActive());
}

TFormEditor::~TFormEditor() = default;

bool TFormEditor::Execute(IShell& shell, TEditorMenu* editorMenu, QStringList& edit, bool readOnly, QWidget* parent)
{
    TFormEditor form(shell, editorMenu, parent);
    form.SetLines(edit);
    form.SetReadOnly(readOnly);
    if (form.exec() != QDialog::Accepted || readOnly)
        return false;
    edit = form.Lines();
    return true;
}

QPushButton* TFormEditor::AddButton(QWidget* row, const QString& caption, const QString& objectName)
{
    auto* button = new QPushButton(caption, row);
    button->setObjectName(objectName);
    // Return belongs to the editor, not to a button.
    button->setAutoDefault(false);
    row->layout()->addWidget(button);
    return button;
}

QWidget* TFormEditor::BuildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);

    BuildFormatterMenu();
    m_formatterButton = new QToolButton(row);
    m_formatterButton->setObjectName(QStringLiteral("ButtonFormatter"));
    m_formatterButton->setText(QStringLiteral("Formatter..."));
    m_formatterButton->setMenu(m_formatterMenu);
    m_formatterButton->setPopupMode(QToolButton::MenuButtonPopup);
    // The button itself drops the menu too, below its lower left corner.
    connect(m_formatterButton, &QToolButton::clicked, m_formatterButton, &QToolButton::showMenu);
    layout->addWidget(m_formatterButton);

    m_clear = AddButton(row, QStringLiteral("Clear"), QStringLiteral("ButtonClear"));
    connect(m_clear, &QPushButton::clicked, this, &TFormEditor::Clear);
    m_fontUp = AddButton(row, QStringLiteral("+"), QStringLiteral("ButtonFontUp"));
    m_fontUp->setAccessibleName(QStringLiteral("Larger font"));
    m_fontUp->setFixedWidth(kFontButtonWidth);
    connect(m_fontUp, &QPushButton::clicked, this, [this] { ChangeFontSize(1); });
    m_fontDown = AddButton(row, QStringLiteral("-"), QStringLiteral("ButtonFontDown"));
    m_fontDown->setAccessibleName(QStringLiteral("Smaller font"));
    m_fontDown->setFixedWidth(kFontButtonWidth);
    connect(m_fontDown, &QPushButton::clicked, this, [this] { ChangeFontSize(-1); });
    layout->addStretch(1);
    m_cancel = AddButton(row, QStringLiteral("Cancel"), QStringLiteral("ButtonCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = AddButton(row, QStringLiteral("Save"), QStringLiteral("ButtonSave"));
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    return row;
}

void TFormEditor::BuildFormatterMenu()
{
    m_formatterMenu = new QMenu(this);
    m_formatterMenu->setObjectName(QStringLiteral("FormatterMenu"));
    for (const TFormatterItem& item : kFormatterItems) {
        if (item.format == TDataFormat::EncodeHtml)
            m_formatterMenu->addSeparator();
        QAction* action = m_formatterMenu->addAction(QString::fromLatin1(item.caption));
        action->setData(static_cast<int>(item.format));
        const TDataFormat format = item.format;
        connect(action, &QAction::triggered, this, [this, format] { Convert(format); });
    }
}

QAction* TFormEditor::FormatterItem(TDataFormat format) const
{
    for (QAction* action : m_formatterMenu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == static_cast<int>(format))
            return action;
    }
    return nullptr;
}

void TFormEditor::BuildEditor(TEditorMenu* editorMenu)
{
    m_editor = new TTextEditor(this);
    m_editor->setObjectName(QStringLiteral("GlobalTextEditor"));
    m_editor->setAccessibleName(QStringLiteral("Text"));
    m_editor->SetDataEditor(true);
    m_editor->setFont(EditorFont());
    m_editor->SetFontSize(kInitialFontSize);
    m_editor->setIndentationsUseTabs(true);
    m_editor->setEdgeMode(QsciScintilla::EdgeNone);
    if (editorMenu)
        editorMenu->Attach(m_editor);

    connect(m_editor, &QsciScintilla::textChanged, this, [this] {
        UpdateTextPanels();
        UpdateCaretPanel();
    });
    // The caret panel follows every caret move and selection, by keyboard or
    // mouse, as it happens.
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, &TFormEditor::UpdateCaretPanel);
    connect(m_editor, &QsciScintilla::selectionChanged, this, &TFormEditor::UpdateCaretPanel);
    m_editor->viewport()->installEventFilter(this);
}

QWidget* TFormEditor::BuildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    const std::array<QString, 3> initial{QStringLiteral("Length: 0"), QStringLiteral("Lines: 0"),
                                         QStringLiteral("Ln: 0, Col: 0, Sel: 0")};
    for (size_t i = 0; i < m_panels.size(); ++i) {
        // No accessible name of their own: screen readers read the text shown.
        m_panels[i] = new QLabel(initial[i], bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        const bool last = i + 1 == m_panels.size();
        if (!last)
            m_panels[i]->setMinimumWidth(kCountPanelWidth);
        bar->addWidget(m_panels[i], last ? 1 : 0);
    }
    return bar;
}

void TFormEditor::SetLines(const QStringList& lines)
{
    m_editor->SetLines(lines);
    // An empty list changes no text, yet the panels count it.
    UpdateTextPanels();
    UpdateCaretPanel();
}

// Every line the gutter shows, a last empty one too, so that saving an
// unchanged text gives back the very lines it was opened on.
QStringList TFormEditor::Lines() const
{
    return TDataFormatter::SplitLines(m_editor->text());
}

void TFormEditor::SetReadOnly(bool readOnly)
{
    m_save->setEnabled(!readOnly);
}

void TFormEditor::Convert(TDataFormat format)
{
    const TDataFormatter::TConversion conversion = TDataFormatter::Convert(format, Lines());
    if (!conversion.lines) {
        m_shell.Prompts().Warning(conversion.warning, TPromptButtons::Ok);
        return;
    }
    m_editor->ReplaceAllText(conversion.lines->join(u'\n'));
    if (const std::optional<int> scheme = TDataFormatter::SchemeAfter(format))
        m_editor->SetScheme(*scheme);
}

void TFormEditor::Clear()
{
    if (m_shell.Prompts().Warning(QStringLiteral("Are you sure about this?"), TPromptButtons::YesNoDefaultNo)
        == TPromptAnswer::Yes) {
        m_editor->clear();
    }
}

void TFormEditor::ChangeFontSize(int delta)
{
    const int size = std::clamp(m_editor->FontSize() + delta, kMinFontSize, kMaxFontSize);
    if (size != m_editor->FontSize())
        m_editor->SetFontSize(size);
}

void TFormEditor::UpdateTextPanels()
{
    const QStringList lines = Lines();
    qsizetype length = 0;
    for (const QString& line : lines)
        length += line.size();
    // Lines are counted as if broken by CR LF.
    if (!lines.isEmpty())
        length += 2 * (lines.size() - 1);
    m_panels[0]->setText(QStringLiteral("Length: %1").arg(length));
    m_panels[1]->setText(QStringLiteral("Lines: %1").arg(lines.size()));
}

void TFormEditor::UpdateCaretPanel()
{
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    m_panels[2]->setText(QStringLiteral("Ln: %1, Col: %2, Sel: %3")
                             .arg(line + 1)
                             .arg(index + 1)
                             .arg(m_editor->selectedText().size()));
}

bool TFormEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_editor->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Ctrl alone sizes the font; the wheel otherwise scrolls as usual.
        if (wheel->modifiers() != Qt::ControlModifier)
            break;
        const int steps = wheel->angleDelta().y();
        if (steps != 0)
            ChangeFontSize(steps > 0 ? 1 : -1);
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Larkspan
