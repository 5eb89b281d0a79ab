#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace Larkspan {

class TTextEditor;

// A read-only text editor that is only made the first time it is needed. Its
// holder stands in for it in a tab or a stack until then: most of the
// response's pages are never opened for most responses, and making all of
// them at start slowed down every start.
class TLazyEditor final {
public:
    using TMade = std::function<void(TTextEditor*)>;

    TLazyEditor(QWidget* parent, QString name, QString caption, bool wordWrap, TMade made);
    TLazyEditor(const TLazyEditor&) = delete;
    TLazyEditor& operator=(const TLazyEditor&) = delete;

    // What goes into the tab or stack.
    QWidget* Holder() const { return m_holder; }
    // The editor, made on the first call.
    TTextEditor* Get();
    // Null until it has been made.
    TTextEditor* IfMade() const { return m_editor; }

private:
    QWidget* m_holder;
    TTextEditor* m_editor = nullptr;
    QString m_name;
    QString m_caption;
    bool m_wordWrap;
    TMade m_made;
};

} // namespace Larkspan
