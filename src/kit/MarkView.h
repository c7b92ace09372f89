#pragma once
#include <QPointF>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The product's logo mark: six triangular facets around a dark hexagonal centre with an accent
// "play" tip. `lit` lights the facets one after another, clockwise from the right-hand one, so
// the mark doubles as a progress display; none draws it fully lit. The background stays
// transparent and the view takes no mouse events.
class MarkView : public QWidget {
    Q_OBJECT
public:
    struct Facet {
        std::vector<QPointF> points;  // mark units about the centre, y growing down the mark
        std::uint32_t colour;         // 0xRRGGBB
    };
    static const std::array<Facet, 6>& facets();

    explicit MarkView(QWidget* parent = nullptr);

    std::optional<double> lit() const { return lit_; }
    void setLit(std::optional<double> lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> lit_;
};
