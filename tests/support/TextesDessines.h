// The texts a widget draws, as it draws them: the widget is rendered onto a
// device that keeps each text its painter writes, and draws nothing else.
// A test reads what a screen shows without reading pixels.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QWidget>

namespace qztest {

class TextesDessines : public QPaintDevice {
public:
    explicit TextesDessines(QWidget& widget) : taille_(widget.size())
    {
        widget.render(this, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QStringList& Textes() const { return moteur_.textes; }
    bool Contient(const QString& morceau) const
    {
        for (const QString& t : moteur_.textes)
            if (t.contains(morceau))
                return true;
        return false;
    }

    QPaintEngine* paintEngine() const override { return &moteur_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return taille_.width();
        case PdmHeight: return taille_.height();
        case PdmWidthMM: return taille_.width() * 254 / 960;
        case PdmHeightMM: return taille_.height() * 254 / 960;
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Moteur : public QPaintEngine {
    public:
        Moteur() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // A rounded frame, an ellipse: drawn as a path (without it, QPaintEngine
        // writes a warning for each one).
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& texte) override { textes.push_back(texte.text()); }
        Type type() const override { return QPaintEngine::User; }
        QStringList textes;
    };
    QSize taille_;
    mutable Moteur moteur_;
};

} // namespace qztest
