// The title band of every screen, frame and dialog: a rounded panel with a
// word-wrapped caption, an optional 18 x 18 picture on the left and a row of
// small flat buttons on the right (close cross, configuration, help, the
// two-state "courses" toggle, and extra buttons added by key). The band
// shows the hints of its buttons in its own bubbles, may paint a horizontal
// gradient, grows with its caption and passes its enabled state to what it
// holds. Texts are Windows-1252.
#pragma once

#include "ui/controles/OLHint.h"
#include "ui/controles/OLPanelArrondi.h"
#include "ui/style/OLSkinnable.h"

#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class TOLFlatBoutonImage;

enum class TAlignementVertical { Haut, Bas, Centre };

class TOLCustomPanelTitre : public TOLCustomPanelArrondi, public ITransmetteurActivation {
    Q_OBJECT
public:
    // Top alignment, left-justified caption, font Arial 8 bold white, colour
    // Nuance6 of the grey set, gradient from 0x0000FF to 0x008000, no button.
    explicit TOLCustomPanelTitre(QWidget* parent = nullptr);
    ~TOLCustomPanelTitre() override;

    std::string Caption() const;
    void SetCaption(const std::string& valeur);

    bool BoutonFermer() const { return fermer_ != nullptr; }
    void SetBoutonFermer(bool valeur);
    bool BoutonAide() const { return aide_ != nullptr; }
    void SetBoutonAide(bool valeur);
    bool BoutonConfiguration() const { return configuration_ != nullptr; }
    void SetBoutonConfiguration(bool valeur);
    bool BoutonConfigurationEnabled() const;
    void SetBoutonConfigurationEnabled(bool valeur);
    bool BasculeCours() const { return basculeCours_; }
    void SetBasculeCours(bool valeur);
    bool AfficherCoursSelection() const { return afficherCoursSelection_; }
    void SetAfficherCoursSelection(bool valeur);

    // The picture shown at the left (null: none).
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& image);
    TColor ImageTransparentColor() const { return imageTransparentColor_; }
    void SetImageTransparentColor(TColor valeur);

    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment valeur);
    TAlignementVertical VerticalAlignment() const { return alignementVertical_; }
    void SetVerticalAlignment(TAlignementVertical valeur);
    bool VertAutoSize() const { return vertAutoSize_; }
    void SetVertAutoSize(bool valeur);

    const std::string& IdentifiantAide() const { return identifiantAide_; }
    // The help button's hint becomes the title of that help page (none for
    // an empty identifier).
    void SetIdentifiantAide(const std::string& valeur);
    const std::string& HintBoutonAide() const { return hintBoutonAide_; }
    void SetHintBoutonAide(const std::string& valeur);

    bool Degrade() const { return degrade_; }
    void SetDegrade(bool valeur);
    TColor CouleurDebutDegrade() const { return couleurDebut_; }
    void SetCouleurDebutDegrade(TColor valeur);
    TColor CouleurFinDegrade() const { return couleurFin_; }
    void SetCouleurFinDegrade(TColor valeur);
    // The caption's colour.
    TColor CouleurPolice() const;
    void SetCouleurPolice(TColor valeur);

    bool NonEnregistre = false;

    // A flat button owned by the band under that key: appended when the
    // position is negative or past the extra buttons, else inserted there
    // (position 0 is the right-most of them). The caller gives its picture
    // and click handler.
    TOLFlatBoutonImage* AjouterBouton(int position, const std::string& cle);
    void RetirerBouton(const std::string& cle);
    TOLFlatBoutonImage* BoutonSupplementaire(const std::string& cle) const;
    int NombreBoutonsSupplementaires() const { return static_cast<int>(supplementaires_.size()); }

    TOLFlatBoutonImage* BoutonFermerControle() const { return fermer_; }
    TOLFlatBoutonImage* BoutonAideControle() const { return aide_; }
    TOLFlatBoutonImage* BoutonConfigurationControle() const { return configuration_; }
    TOLFlatBoutonImage* BoutonCoursSelection() const { return coursSelection_; }
    TOLFlatBoutonImage* BoutonCoursTous() const { return coursTous_; }
    QLabel* LabelCaption() const { return label_; }
    QWidget* ImageAffichee() const { return imageAffichee_; }

    std::function<void()> OnFermerClick;
    std::function<void()> OnConfigurationClick;
    std::function<void()> OnAideClick;
    std::function<void()> OnBasculeCoursClick;
    std::function<void()> OnClick;
    // The band's height changed with its caption (band, old, new).
    std::function<void(TOLCustomPanelTitre*, int, int)> SurHauteurChange;

    // The band's own hints: the visible, enabled child at a band point.
    QWidget* ControleAPosition(int x, int y) const;
    // True when the child under the point changed (the hint timer then
    // starts for the new one).
    bool ControleSousSouris(int x, int y);
    // The timers' work (run by their QTimers; tests call them).
    void SurTimerHint();
    void SurTimerMasquage();
    QTimer& TimerHint() { return timerHint_; }
    QTimer& TimerMasquage() { return timerMasquage_; }
    TOLHint* BulleAffichee() const { return bulle_.get(); }
    TClasseHint ClasseHint = TClasseHint::OLHintBulle;

    // Lays the buttons, picture and caption out (run on every change).
    void Agencer();

    // ITransmetteurActivation
    std::function<void(QWidget*)> SurActivation() const override { return transmetteur_.SurActivation(); }
    void SetSurActivation(std::function<void(QWidget*)> g) override { transmetteur_.SetSurActivation(std::move(g)); }
    void Transmettre(bool actif) override { transmetteur_.Transmettre(actif); }

protected:
    void PeindreFond(QPainter& peintre) override;
    void resizeEvent(QResizeEvent* evenement) override;
    void changeEvent(QEvent* evenement) override;
    void mouseReleaseEvent(QMouseEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    TOLFlatBoutonImage* CreerBouton(const char* image, std::function<void()> clic);
    void ReconstruireImage();
    void RelacherBulle();

    TOLTransmetteurActivation transmetteur_;
    QImage image_;
    QWidget* imageAffichee_ = nullptr;
    TColor imageTransparentColor_ = 0xFF00FF;
    QLabel* label_ = nullptr;
    TOLFlatBoutonImage* configuration_ = nullptr;
    TOLFlatBoutonImage* aide_ = nullptr;
    // Hides the button, frees it once no handler can be under way, and
    // forgets it.
    void OterBouton(TOLFlatBoutonImage*& bouton);

    TOLFlatBoutonImage* fermer_ = nullptr;
    TOLFlatBoutonImage* coursSelection_ = nullptr;
    TOLFlatBoutonImage* coursTous_ = nullptr;
    bool basculeCours_ = false;
    bool afficherCoursSelection_ = true;
    std::vector<std::pair<std::string, TOLFlatBoutonImage*>> supplementaires_;
    std::string identifiantAide_;
    std::string hintBoutonAide_;
    bool vertAutoSize_ = true;
    TAlignementVertical alignementVertical_ = TAlignementVertical::Haut;
    bool degrade_ = true;
    TColor couleurDebut_ = 0x0000FF;
    TColor couleurFin_ = 0x008000;
    QWidget* precedent_ = nullptr;
    QTimer timerHint_;
    QTimer timerMasquage_;
    std::unique_ptr<TOLHint> bulle_;
    TOLHintProprietes proprietesHint_;
    bool agencementEnCours_ = false;
};

class TOLPanelTitre : public TOLCustomPanelTitre {
    Q_OBJECT
public:
    using TOLCustomPanelTitre::TOLCustomPanelTitre;
};
