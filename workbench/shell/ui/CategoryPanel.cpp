#include "shell/ui/CategoryPanel.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Larkspan {

namespace {

constexpr int kHeaderBandHeight = 24;

} // namespace

TCategoryPanel::TCategoryPanel(const QString& caption, QWidget* parent)
    : QFrame(parent), m_header(new QToolButton(this)), m_client(new QWidget(this)),
      m_clientLayout(new QVBoxLayout(m_client))
{
    setFrameShape(QFrame::StyledPanel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_header->setObjectName(QStringLiteral("CategoryHeader"));
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setFixedHeight(kHeaderBandHeight);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    SetCaption(caption);

    m_clientLayout->setContentsMargins(4, 4, 4, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_client, 1);

    connect(m_header, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
    connect(m_header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit headerContextRequested(m_header->mapToGlobal(pos)); });
    ApplyHeight();
}

QString TCategoryPanel::Caption() const
{
    return m_header->text();
}

void TCategoryPanel::SetCaption(const QString& caption)
{
    m_header->setText(caption);
    m_header->setAccessibleName(caption);
    setAccessibleName(caption);
}

void TCategoryPanel::SetCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    m_header->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    m_client->setVisible(!collapsed);
    ApplyHeight();
    emit collapsedChanged(collapsed);
}

void TCategoryPanel::SetExpandedHeight(int height)
{
    m_expandedHeight = std::max(height, kHeaderBandHeight + 2 * frameWidth());
    ApplyHeight();
}

void TCategoryPanel::ApplyHeight()
{
    const int frame = 2 * frameWidth();
    setFixedHeight(m_collapsed ? kHeaderBandHeight + frame : m_expandedHeight);
}

QRect TCategoryPanel::ClientAreaOnScreen() const
{
    if (m_collapsed)
        return {};
    return QRect(m_client->mapToGlobal(QPoint(0, 0)), m_client->size());
}

QRect TCategoryPanel::HeaderBandOnScreen() const
{
    return QRect(m_header->mapToGlobal(QPoint(0, 0)), m_header->size());
}

} // namespace Larkspan
