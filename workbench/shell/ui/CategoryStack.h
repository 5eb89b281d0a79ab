#pragma once

#include <QList>
#include <QScrollArea>

class QBoxLayout;

namespace Larkspan {

class TCategoryPanel;

// A configuration column: category panels stacked top to bottom in a
// vertically scrolling area. The mouse wheel moves the column by a quarter of
// the wheel delta, whatever the platform's scroll step.
//
// The panels live in the scroll area's widget, which may be replaced by one
// with a vertical box layout of its own; panels are found in its layout.
class TCategoryStack final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCategoryStack)

public:
    explicit TCategoryStack(QWidget* parent = nullptr);

    // Appends a new panel below the present ones.
    TCategoryPanel* AddPanel(const QString& caption);
    QList<TCategoryPanel*> Panels() const;
    TCategoryPanel* Panel(const QString& caption) const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QBoxLayout* ColumnLayout() const;
};

} // namespace Larkspan
