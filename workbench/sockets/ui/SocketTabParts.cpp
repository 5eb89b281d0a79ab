#include "sockets/ui/SocketTabParts.h"

#include "shell/Prompts.h"
#include "shell/Shell.h"
#include "shell/ui/shared/Console.h"
#include "shell/ui/shared/ConsoleBox.h"
#include "shell/ui/shared/NamedControls.h"
#include "sockets/PacketExport.h"
#include "sockets/PayloadText.h"
#include "sockets/RequestList.h"
#include "sockets/ui/PacketListView.h"

#include <Tamb/Text/AnsiCodePage.h>
#include <Tamb/Text/TextLines.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Larkspan::SocketTabParts {

QCheckBox* HexBox(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("Hex"), parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setToolTip(QStringLiteral("Read the text as pairs of hex digits (spaces and line breaks are ignored)"));
    return box;
}

QComboBox* IpVersionBox(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(QStringLiteral("IP Version"));
    box->addItems({QStringLiteral("IPv4"), QStringLiteral("IPv6")});
    return box;
}

QLineEdit* AddressField(const QString& name, const QString& caption, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(caption);
    return field;
}

QRadioButton* StatusButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    return button;
}

QWidget* RequestPage(TRequestList& packets, IPrompts& prompts, const QString& listName, const QString& hexName,
                     const QString& clearName, TPacketListView*& view)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    view = new TPacketListView(packets, prompts, listName, hexName, page);
    layout->addWidget(view, 1);
    auto* clear = NamedControls::Button(QStringLiteral("Clear request list"), clearName, page);
    layout->addWidget(clear, 0, Qt::AlignLeft);
    QObject::connect(clear, &QPushButton::clicked, page, [&packets] { packets.Clear(); });
    return page;
}

QTabWidget* WorkArea(QWidget* tab, const TWorkAreaNames& names, TConsole*& console)
{
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, tab);
    splitter->setObjectName(names.Splitter);
    auto* pages = new QTabWidget(splitter);
    pages->setObjectName(names.Pages);
    auto* consoleBox = new TConsoleBox(names.ConsoleCaption, names.Console, names.ClearLogs, splitter);
    console = consoleBox->Console();
    splitter->addWidget(pages);
    splitter->addWidget(consoleBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter);
    return pages;
}

namespace {

// The longest line a packet dump puts in the console.
constexpr qsizetype kConsoleLineLength = 1024;

} // namespace

std::optional<QByteArray> EditDefaultReply(IShell& shell, const QByteArray& current, bool hex)
{
    QStringList lines = Tamb::TextLines::Split(hex ? HexPairs(current) : Tamb::AnsiCodePage::Decode(current));
    if (!shell.OpenTextEditor(lines, false)) {
        return std::nullopt;
    }
    QString error;
    std::optional<QByteArray> bytes = TypedPayload(Tamb::TextLines::Join(lines), hex, &AnsiBytes, error);
    if (!bytes) {
        shell.Prompts().Error(error + QStringLiteral(" The default reply was not changed."));
        return std::nullopt;
    }
    shell.ChangesMade();
    return bytes;
}

void WriteRawLines(TConsole* console, const QString& text)
{
    for (const QString& piece : SplitLongText(text, kConsoleLineLength)) {
        EditorWrite(console, piece);
    }
}

} // namespace Larkspan::SocketTabParts
