#include "Tamb/Languages/ApplyLanguage.h"

#include <QMetaProperty>
#include <QObject>
#include <QPointer>

namespace Tamb {

namespace {

int ApplyToProperties(QObject* object, TLanguageManagerClass& manager)
{
    int replaced = 0;
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable() || !property.isWritable() || property.metaType().id() != QMetaType::QString)
            continue;
        QString text = property.read(object).toString();
        if (manager.ParseStrInplace(text)) {
            property.write(object, text);
            ++replaced;
        }
    }
    const QList<QByteArray> dynamicNames = object->dynamicPropertyNames();
    for (const QByteArray& name : dynamicNames) {
        const QVariant value = object->property(name.constData());
        if (value.metaType().id() != QMetaType::QString)
            continue;
        QString text = value.toString();
        if (manager.ParseStrInplace(text)) {
            object->setProperty(name.constData(), text);
            ++replaced;
        }
    }
    return replaced;
}

} // namespace

int ApplyLanguageToComponent(QObject* component, TLanguageManagerClass& manager, unsigned options)
{
    if (!component)
        return 0;
    int replaced = ApplyToProperties(component, manager);
    if (options & ApplyLanguageIncludeChildren) {
        // Guarded copy: writing a text may make a widget add or drop children of its own.
        QList<QPointer<QObject>> children;
        for (QObject* child : component->children())
            children.append(child);
        for (const QPointer<QObject>& child : children) {
            if (child)
                replaced += ApplyLanguageToComponent(child, manager, options);
        }
    }
    return replaced;
}

} // namespace Tamb
