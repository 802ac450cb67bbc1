/*
 * Shows a small frameless, application-modal form with two drawn rings and a wrapped white text.
 * The constructor places the label once; the rest is painted in paintEvent.
 */
#include "ui/dialogues/Patienc2.h"

#include "ui/dialogues/OLBoiteDeDialogue.h"
#include "ui/style/OLStyle.h"

#include <QLabel>
#include <QPainter>

TPatience2::TPatience2(QWidget* proprietaire, const std::string& Texte)
    : QWidget(proprietaire, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Patientez 2"));
    setWindowModality(Qt::ApplicationModal);
    resize(218, 49);
    texte_ = new QLabel(this);
    texte_->setWordWrap(true);
    texte_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(13);
    police.setBold(true);
    texte_->setFont(police);
    QPalette palette = texte_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    texte_->setPalette(palette);
    texte_->setText(TexteQt(Texte));
    // The height depends on the font and text set above. In the 49 pixel high form a text of 33
    // pixels starts at (49 - 33) / 2 = 8; one taller than the form starts at 0 and is clipped at
    // the bottom.
    const int hauteur = texte_->heightForWidth(160);
    texte_->setGeometry(48, hauteur < height() ? (height() - hauteur) / 2 : 0, 160, hauteur);
}

void TPatience2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PeindreFaceEncadree(this, p, QColor(0, 0, 0xFF), QColor(0, 0, 0x80));
    // Two linked rings: the connection under way.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(6, 14, 18, 18));
    p.drawEllipse(QRectF(18, 14, 18, 18));
}
