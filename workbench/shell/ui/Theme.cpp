/*
 * Builds the light and dark palettes, installs one of them with the Fusion style, and recolours
 * the widgets that a palette change alone does not finish. ApplyVisualStyle sets the application
 * palette and records the choice as a property of qApp, which DarkStyleActive reads back.
 * RecurseApply then walks a widget tree. Editors take paper, text and gutter from the application
 * palette, while the `dark` argument picks the token colours, so ApplyVisualStyle has to run first
 * and with the same value.
 */
#include "shell/ui/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <initializer_list>

namespace Larkspan::Theme {
namespace {

// The dynamic property of qApp that holds the name of the style last applied.
constexpr char kStyleProperty[] = "LarkspanVisualStyle";

// One row of a colouring scheme: the lexer styles that share a colour, and that colour for each
// theme. `styles` refers to an array it does not own, so a row is good only for the call it is
// written in and must not be stored.
struct TSchemeColour {
    std::initializer_list<int> styles;
    QColor dark;
    QColor light;
};

const QColor kCyan{0, 255, 255};
const QColor kLime{0, 255, 0};
const QColor kNavy{0, 0, 128};
const QColor kGreen{0, 128, 0};
const QColor kBlue{0, 0, 255};
const QColor kRed{255, 0, 0};
const QColor kMaroon{128, 0, 0};
const QColor kYellow{255, 255, 0};
const QColor kOlive{128, 128, 0};

// The desktop colour the values and document types were meant to take is
// black on most desktops, which cannot be read on a dark editor; the dark
// palette's text colour stands in for it.
QColor SystemBackgroundColour()
{
    // Read from DarkPalette itself, not from the application palette, so the result is 240, 240,
    // 240 whichever palette is installed.
    return DarkPalette().color(QPalette::Text);
}

// Gives each listed style the row's colour for the theme. Styles named in no row keep the colour
// they had.
void ColourScheme(QsciLexer& lexer, std::initializer_list<TSchemeColour> colours, bool dark)
{
    for (const TSchemeColour& colour : colours) {
        for (int style : colour.styles) {
            lexer.setColor(dark ? colour.dark : colour.light, style);
        }
    }
}

// Recolours one editor. The lexer may be null: plain text then gets only the paper, text and
// gutter colours.
void ApplyToEditor(QsciScintilla& editor, bool dark)
{
    // The application's palette, not the editor's own, so a palette set on one editor has no
    // influence here.
    const QPalette palette = QApplication::palette();
    // The editor's own refresh: paper and text from the style.
    editor.setPaper(palette.color(QPalette::Base));
    editor.setColor(palette.color(QPalette::Text));
    // With a lexer attached, QScintilla takes text colours and paper from the lexer, so the
    // editor's own paper is not enough. Style -1 means every style; the default paper is kept
    // apart from those and needs its own call.
    if (QsciLexer* lexer = editor.lexer()) {
        lexer->setPaper(palette.color(QPalette::Base), -1);
        lexer->setDefaultPaper(palette.color(QPalette::Base));
    }
    // The gutter.
    editor.setMarginsBackgroundColor(palette.color(QPalette::Button));
    editor.setMarginsForegroundColor(palette.color(QPalette::WindowText));
    editor.setFoldMarginColors(palette.color(QPalette::Window), palette.color(QPalette::Window));

    // qobject_cast gives null for a null lexer as well as for one of another class, so neither
    // branch runs without a JSON or XML lexer.
    if (auto* json = qobject_cast<QsciLexerJSON*>(editor.lexer())) {
        // The theme is settled here, so the row below carries the same colour in both columns:
        // 240, 240, 240 when dark, kBlue when light.
        const QColor values = dark ? SystemBackgroundColour() : kBlue;
        ColourScheme(*json,
                     {
                         {{QsciLexerJSON::Property}, kCyan, kNavy},
                         {{QsciLexerJSON::Operator}, kLime, kGreen},
                         {{QsciLexerJSON::Number, QsciLexerJSON::String, QsciLexerJSON::Keyword}, values, values},
                     },
                     dark);
    } else if (auto* xml = qobject_cast<QsciLexerXML*>(editor.lexer())) {
        // Settled in advance like the JSON values above. The style numbers come from QsciLexerHTML
        // because the XML lexer inherits them; a plain HTML lexer does not match the cast and is
        // left alone.
        const QColor doctype = dark ? SystemBackgroundColour() : kBlue;
        ColourScheme(*xml,
                     {
                         {{QsciLexerHTML::Attribute, QsciLexerHTML::UnknownAttribute}, kRed, kMaroon},
                         {{QsciLexerHTML::HTMLDoubleQuotedString, QsciLexerHTML::HTMLSingleQuotedString}, kCyan, kNavy},
                         {{QsciLexerHTML::CDATA}, kYellow, kOlive},
                         {{QsciLexerHTML::SGMLDefault, QsciLexerHTML::SGMLCommand}, doctype, doctype},
                         {{QsciLexerHTML::Tag, QsciLexerHTML::UnknownTag}, kRed, kMaroon},
                         {{QsciLexerHTML::Default}, Qt::white, Qt::black},
                         {{QsciLexerHTML::XMLTagEnd, QsciLexerHTML::XMLStart, QsciLexerHTML::XMLEnd,
                           QsciLexerHTML::OtherInTag},
                          kLime, kGreen},
                     },
                     dark);
    }
}

// The two tests are independent. TTextEditor passes both, and its own ApplyThemeColours runs last,
// so what it sets there prevails over the general editor colours.
void ApplyToWidget(QWidget* widget, bool dark)
{
    if (auto* editor = qobject_cast<QsciScintilla*>(widget)) {
        ApplyToEditor(*editor, dark);
    }
    // IThemeAware is not a QObject, hence dynamic_cast rather than qobject_cast.
    if (auto* aware = dynamic_cast<IThemeAware*>(widget)) {
        aware->ApplyThemeColours(dark);
    }
}

} // namespace

QPalette LightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(243, 243, 243));
    palette.setColor(QPalette::WindowText, QColor(27, 27, 27));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(246, 246, 246));
    palette.setColor(QPalette::ToolTipBase, QColor(249, 249, 249));
    palette.setColor(QPalette::ToolTipText, QColor(27, 27, 27));
    palette.setColor(QPalette::PlaceholderText, QColor(110, 110, 110));
    palette.setColor(QPalette::Text, QColor(27, 27, 27));
    palette.setColor(QPalette::Button, QColor(251, 251, 251));
    palette.setColor(QPalette::ButtonText, QColor(27, 27, 27));
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(229, 229, 229));
    palette.setColor(QPalette::Mid, QColor(200, 200, 200));
    palette.setColor(QPalette::Dark, QColor(160, 160, 160));
    palette.setColor(QPalette::Shadow, QColor(110, 110, 110));
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0, 95, 184));
    palette.setColor(QPalette::LinkVisited, QColor(120, 60, 170));
    // setColor without a group fills the active, inactive and disabled groups alike. The disabled
    // shades must therefore come after the general ones, or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(160, 160, 160));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(160, 160, 160));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
    return palette;
}

// Sets the same roles as LightPalette. A role added to only one of the two would be left to Qt in
// the other. The Text colour here also serves the JSON and XML schemes through
// SystemBackgroundColour.
QPalette DarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(32, 32, 32));
    palette.setColor(QPalette::WindowText, QColor(240, 240, 240));
    palette.setColor(QPalette::Base, QColor(25, 25, 25));
    palette.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    palette.setColor(QPalette::ToolTipBase, QColor(44, 44, 44));
    palette.setColor(QPalette::ToolTipText, QColor(240, 240, 240));
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Text, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(45, 45, 45));
    palette.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    palette.setColor(QPalette::BrightText, QColor(255, 100, 100));
    // From here to Shadow the shades fall from 70 to 0, in the same order of brightness as the
    // light palette's 255 to 110.
    palette.setColor(QPalette::Light, QColor(70, 70, 70));
    palette.setColor(QPalette::Midlight, QColor(58, 58, 58));
    palette.setColor(QPalette::Mid, QColor(48, 48, 48));
    palette.setColor(QPalette::Dark, QColor(20, 20, 20));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(96, 205, 255));
    palette.setColor(QPalette::LinkVisited, QColor(190, 150, 255));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return palette;
}

void ApplyVisualStyle(bool dark)
{
    // Setting a style replaces the style object and makes the widgets polish themselves again, so
    // it is skipped when Fusion is already in place. A switch from light to dark then changes just
    // the palette and the recorded name.
    if (QApplication::style() == nullptr
        || QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    QApplication::setPalette(dark ? DarkPalette() : LightPalette());
    qApp->setProperty(kStyleProperty, QString::fromLatin1(dark ? kDarkStyleName : kLightStyleName));
}

bool DarkStyleActive()
{
    // Before the first ApplyVisualStyle the property is unset and reads as an empty string, which
    // counts as not dark.
    return qApp->property(kStyleProperty).toString() == QLatin1String(kDarkStyleName);
}

void RecurseApply(QWidget* control, bool dark)
{
    if (control == nullptr) {
        return;
    }
    ApplyToWidget(control, dark);
    // findChildren searches the whole tree below `control`, child windows included, but leaves out
    // `control` itself, which is why that is handled first. The list holds plain pointers, so
    // ApplyThemeColours must not delete other widgets of the tree.
    const QList<QWidget*> children = control->findChildren<QWidget*>();
    for (QWidget* child : children) {
        ApplyToWidget(child, dark);
    }
}

} // namespace Larkspan::Theme
