#include "http/ui/TemplatesPanel.h"

#include "http/ui/SaveToDialog.h"
#include "shell/Prompts.h"
#include "shell/Shell.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace Larkspan {

TTemplatesPanel::TTemplatesPanel(IShell& shell, TCapture capture, TApply apply, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_capture(std::move(capture))
    , m_apply(std::move(apply))
    , m_askName([this](const QStringList& names, const QString& current) {
        return TFormSaveTo::Ask(names, current, this);
    })
    , m_names(new QStringListModel(this))
{
    setObjectName(QStringLiteral("TemplatesPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save to..."), this);
    save->setObjectName(QStringLiteral("TemplateSaveTo"));
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    remove->setObjectName(QStringLiteral("TemplateDelete"));
    buttons->addWidget(save);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("TemplateList"));
    m_list->setAccessibleName(QStringLiteral("Templates"));
    m_list->setModel(m_names);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    layout->addWidget(m_list, 1);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("TemplatePopup"));
    m_load = m_popup->addAction(QStringLiteral("Load"));
    m_popup->addSeparator();
    QAction* popupDelete = m_popup->addAction(QStringLiteral("Delete"));

    connect(save, &QPushButton::clicked, this, &TTemplatesPanel::SaveTo);
    connect(remove, &QPushButton::clicked, this, &TTemplatesPanel::DeleteSelected);
    connect(m_load, &QAction::triggered, this, &TTemplatesPanel::LoadSelected);
    connect(popupDelete, &QAction::triggered, this, &TTemplatesPanel::DeleteSelected);
    connect(m_list, &QListView::doubleClicked, this, &TTemplatesPanel::LoadSelected);
}

QStringList TTemplatesPanel::Names() const
{
    return m_names->stringList();
}

void TTemplatesPanel::SetTemplates(const TRequestTemplates& templates)
{
    m_templates = templates;
    RefreshList();
}

void TTemplatesPanel::RefreshList()
{
    // QMap keeps its keys sorted, so the list is too.
    m_names->setStringList(m_templates.keys());
}

QStringList TTemplatesPanel::SelectedNames() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& row : rows) {
        names.append(row.data().toString());
    }
    return names;
}

void TTemplatesPanel::SaveTo()
{
    const QModelIndex current = m_list->currentIndex();
    const std::optional<QString> name =
        m_askName(Names(), current.isValid() ? current.data().toString() : QString());
    if (!name || name->isEmpty()) {
        return;
    }
    m_templates[*name] = TRequestTemplate{m_capture()};
    RefreshList();
    m_shell.ChangesMade();
}

void TTemplatesPanel::LoadSelected()
{
    const QStringList selected = SelectedNames();
    if (selected.size() != 1) {
        return;
    }
    const auto found = m_templates.constFind(selected.first());
    if (found != m_templates.cend()) {
        m_apply(found->Texts);
    }
}

void TTemplatesPanel::DeleteSelected()
{
    const QStringList selected = SelectedNames();
    if (selected.isEmpty()) {
        return;
    }
    if (m_shell.Prompts().Warning(QStringLiteral("Delete %1 items?").arg(selected.size()), TPromptButtons::YesNo)
        != TPromptAnswer::Yes) {
        return;
    }
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        m_templates.remove(*it);
    }
    RefreshList();
}

void TTemplatesPanel::ShowPopup(const QPoint& globalPos)
{
    const int count = static_cast<int>(m_list->selectionModel()->selectedRows().size());
    if (count == 0) {
        return;
    }
    m_load->setEnabled(count == 1);
    m_popup->popup(globalPos);
}

bool TTemplatesPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowPopup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyRelease && m_list->currentIndex().isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LoadSelected();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Larkspan
