#pragma once

#include <QDialog>

#include <optional>

class QComboBox;

namespace Larkspan {

// "Save to": a template name, typed or picked from the existing ones.
class TFormSaveTo final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormSaveTo)

public:
    TFormSaveTo(const QStringList& names, const QString& current, QWidget* parent = nullptr);

    QString Name() const;

    // Modal; the name on OK, nothing on Cancel.
    static std::optional<QString> Ask(const QStringList& names, const QString& current, QWidget* parent);

private:
    QComboBox* m_name;
};

} // namespace Larkspan
