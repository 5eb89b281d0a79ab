#pragma once

#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace Larkspan {

class IPrompts;
class TPacketListView;
class TRequestList;

// Pieces every socket tab builds the same way.
namespace SocketTabParts {

// The "Hex" switch of a send page or default reply.
QCheckBox* HexBox(const QString& name, const QString& accessibleName, QWidget* parent);
// "IP Version": "IPv4" (0) or "IPv6" (1).
QComboBox* IpVersionBox(const QString& name, QWidget* parent);
QLineEdit* AddressField(const QString& name, const QString& caption, QWidget* parent);
QRadioButton* StatusButton(const QString& caption, const QString& name, QWidget* parent);
// The "Request list" page: the packet list and its "Clear request list" button.
QWidget* RequestPage(TRequestList& packets, IPrompts& prompts, const QString& listName, const QString& hexName,
                     const QString& clearName, TPacketListView*& view);

} // namespace SocketTabParts
} // namespace Larkspan
