#pragma once

#include <QLabel>

// Shows one of the kit's glyphs (code points of the Windows icon font) with
// the nearest icon this desktop has.
class FXIconView final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FXIconView)

public:
    explicit FXIconView(char32_t glyph, int size, QWidget* parent = nullptr);

    char32_t Glyph() const { return m_glyph; }
    static QIcon IconFor(char32_t glyph, const QStyle* style);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Render();

    char32_t m_glyph;
    int m_size;
};
