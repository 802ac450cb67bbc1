/*
 * Holds one rich text in a frame that is either bare (OLAucun) or set inside a dialog with a title
 * strip. Changing the type destroys the frame and builds another, so header_, contenu_ and titre_
 * carry the document across: RecupererContenu fills them from the old frame and Reconstruire hands
 * them to the new one. Sizes flow outwards from frame to dialog to this widget, which follows only
 * when it is not autonome_. While enSynchronisation_ is set, the setters leave the frame alone.
 */
#include "ui/OLCadreTraductionEditeur.h"

#include "platform/CodePage.h"
#include "ui/OLConstantes.h"
#include "ui/OLbsSkinData.h"
#include "ui/UtilitairesCouleur.h"

#include <QPainter>

namespace {

// Height of a dialog's title strip.
constexpr int HauteurTitre = 24;

// Texts are held in Windows-1252, so they pass through UTF-8 on their way to Qt.
QString EnQString(const std::string& w1252) { return QString::fromStdString(platform::windows1252ToUtf8(w1252)); }

} // namespace

// A dialog box holding one document frame under its title strip; its
// client area is the frame.
class TDialogueEditeur : public QWidget, public TOLSkinnableControle {
public:
    // Cadre is a Qt child of the dialog and is deleted with it. It must exist before
    // AjusterAuCadre, which reads its size.
    TDialogueEditeur(QWidget* proprietaire, TOLbsSkinData* skinData, const std::string& titre, TEnsembleBoutons boutons)
        : QWidget(proprietaire), TOLSkinnableControle(this), Titre(titre), Boutons(boutons)
    {
        SetOLSkinData(skinData);
        setObjectName(QStringLiteral("BoiteDialogue"));
        Cadre = new TOLSkinCadreEditeur(this);
        Cadre->move(0, HauteurTitre);
        DefinirTitre(titre);
        AjusterAuCadre();
    }
    void DefinirTitre(const std::string& titre)
    {
        Titre = titre;
        setWindowTitle(EnQString(titre));
        update();
    }
    // The strip is added to the height only: a 300 x 200 frame gives a 300 x 224 dialog.
    void AjusterAuCadre() { resize(Cadre->width(), Cadre->height() + HauteurTitre); }

    TOLSkinCadreEditeur* Cadre;
    std::string Titre;
    TEnsembleBoutons Boutons;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TOLbsSkinData* skin = SkinDataPourPeindre();
        // Without skin data the grey colour set is used, so the strip is still drawn.
        const TJeuxCouleurs& jeu = skin ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
        QPainter p(this);
        p.fillRect(0, 0, width(), HauteurTitre, VersQColor(jeu.Nuance6));
        p.setPen(VersQColor(jeu.Nuance1));
        p.drawText(QRect(6, 0, width() - 12, HauteurTitre), Qt::AlignVCenter | Qt::AlignLeft, EnQString(Titre));
    }
};

TOLTraductionEditeur::TOLTraductionEditeur(QWidget* proprietaire) : QWidget(proprietaire), TOLSkinnableControle(this)
{
    Initialiser();
}

TOLTraductionEditeur::TOLTraductionEditeur(QWidget* proprietaire, bool autonome, TOLbsSkinData* skinData)
    : QWidget(proprietaire), TOLSkinnableControle(this), autonome_(autonome)
{
    SetOLSkinData(skinData);
    Initialiser();
}

TOLTraductionEditeur::~TOLTraductionEditeur()
{
    // Both go before QWidget's destructor deletes the remaining children, so neither is deleted
    // twice.
    dialogue_.reset();
    cadreSeul_.reset();
}

void TOLTraductionEditeur::Initialiser()
{
    // The page of a new document: 2835 twips square.
    header_ = TTextHeader{};
    // A twip is 1/1440 inch, so each side is about 5 cm.
    header_.PageWidth = 2835;
    header_.PageHeight = 2835;
    contenu_.clear();
    ModeEditeur = OLMVisualisation;
    // Indexed by TOLTypeEditeur. Only the last entry starts as possible.
    possibles_ = {TEditeurPossible{false, 0}, TEditeurPossible{false, BoutonEditeur(BoutonFermer)},
                  TEditeurPossible{false, BoutonEditeur(BoutonFermer)},
                  TEditeurPossible{false, static_cast<TEnsembleBoutons>(BoutonEditeur(BoutonAnnuler) | BoutonEditeur(BoutonValider))},
                  TEditeurPossible{true, BoutonEditeur(BoutonFermer)}};
    titre_.clear();
    // With OLAucun as the previous type, RecupererContenu does not read a title back over the one
    // just cleared.
    typeCourant_ = OLAucun;
    Reconstruire(OLAide);
}

TEditeurPossible TOLTraductionEditeur::Possible(int type) const
{
    if (type < 0 || type > 4)
        return {};
    return possibles_[static_cast<std::size_t>(type)];
}

// OLAucun is accepted even when its entry is not possible. A refused type is replaced by the
// lowest possible one, or by OLAucun if there is none: when only OLAide is possible, a refused
// OLBoite becomes OLAide.
TOLTypeEditeur TOLTraductionEditeur::TypeVerifie(TOLTypeEditeur type) const
{
    if (type == OLAucun || possibles_[type].Possible)
        return type;
    for (int k = OLAucun; k <= OLAide; ++k)
        if (possibles_[static_cast<std::size_t>(k)].Possible)
            return static_cast<TOLTypeEditeur>(k);
    return OLAucun;
}

void TOLTraductionEditeur::SetTypeCourant(TOLTypeEditeur type)
{
    if (type > OLAide || type == typeCourant_)
        return;
    // Unlike SetPossible, a request for a type that is not possible is ignored, with no
    // replacement.
    if (type != OLAucun && !possibles_[type].Possible)
        return;
    Reconstruire(type);
}

void TOLTraductionEditeur::SetPossible(int type, const TEditeurPossible& possible)
{
    if (type < 0 || type > 4)
        return;
    const bool boutonsChanges = possibles_[static_cast<std::size_t>(type)].Boutons != possible.Boutons;
    possibles_[static_cast<std::size_t>(type)] = possible;
    const TOLTypeEditeur verifie = TypeVerifie(typeCourant_);
    // The current type has just been ruled out. Reconstruire reads the buttons from possibles_
    // itself, so nothing remains to update.
    if (verifie != typeCourant_) {
        Reconstruire(verifie);
        return;
    }
    // Only these two types take new buttons at once; for the others they are stored and used at
    // the next rebuild.
    if (type == typeCourant_ && (type == OLBoite || type == OLConfirmation) && boutonsChanges && dialogue_)
        dialogue_->Boutons = possible.Boutons;
}

void TOLTraductionEditeur::Reconstruire(TOLTypeEditeur type)
{
    const TOLTypeEditeur ancien = typeCourant_;
    typeCourant_ = type;
    // Must come before the resets below, which destroy the frame holding the latest text and
    // header. The old type is passed because typeCourant_ has already changed.
    RecupererContenu(ancien);
    TOLbsSkinData* skinData = OLSkinData();
    // cadre_ owns nothing: it points into dialogue_ or cadreSeul_, so it is cleared before they
    // are destroyed.
    cadre_ = nullptr;
    dialogue_.reset();
    cadreSeul_.reset();

    // An autonome_ editor gets a window without a parent, which is not shown here; otherwise the
    // new widget is a child, placed over this one and shown.
    QWidget* parent = autonome_ ? nullptr : this;
    if (type == OLAucun) {
        cadreSeul_ = std::make_unique<TOLSkinCadreEditeur>(parent);
        cadreSeul_->NePasEcrireEtat = true;
        cadre_ = cadreSeul_.get();
        if (!autonome_) {
            cadre_->setGeometry(rect());
            cadre_->show();
        }
    } else {
        // Other types get an empty title while titre_ keeps the real one, which is why
        // RecupererContenu reads a title back from these two types only.
        const bool avecTitre = type == OLBoite || type == OLAide;
        dialogue_ = std::make_unique<TDialogueEditeur>(parent, skinData, avecTitre ? titre_ : std::string(),
                                                       possibles_[type].Boutons);
        cadre_ = dialogue_->Cadre;
        if (!autonome_) {
            dialogue_->setGeometry(rect());
            dialogue_->show();
        }
    }
    cadre_->SetMode(ModeEditeur);
    cadre_->TypeEditeur = type;
    AppliquerHeader();
    if (!contenu_.empty())
        cadre_->SetTexteRTF(contenu_);
}

void TOLTraductionEditeur::RecupererContenu(TOLTypeEditeur ancien)
{
    // Should reading the old frame call back into this class, AppliquerHeader, SetTexteRiche and
    // the size setters will not touch the frame.
    enSynchronisation_ = true;
    if (cadre_ != nullptr) {
        header_ = cadre_->Header();
        contenu_ = cadre_->TexteRTF();
    }
    if (dialogue_ && (ancien == OLBoite || ancien == OLAide))
        titre_ = dialogue_->Titre;
    enSynchronisation_ = false;
}

// The outermost widget built: the dialog if there is one, otherwise the bare frame.
QWidget* TOLTraductionEditeur::Cible() const
{
    if (dialogue_)
        return dialogue_.get();
    return cadre_;
}

void TOLTraductionEditeur::AppliquerHeader()
{
    if (enSynchronisation_ || cadre_ == nullptr)
        return;
    cadre_->SetHeader(header_);
    // The order matters, since each size is taken from the one inside: a 200 x 200 frame makes the
    // dialog 200 x 224, then this widget takes the same size.
    if (dialogue_)
        dialogue_->AjusterAuCadre();
    if (!autonome_)
        resize(Cible()->size());
}

void TOLTraductionEditeur::SetHeader(const TTextHeader& header)
{
    header_ = header;
    AppliquerHeader();
}

void TOLTraductionEditeur::SetTexteRiche(const std::string& html)
{
    contenu_ = html;
    if (!enSynchronisation_ && cadre_ != nullptr)
        cadre_->SetTexteRTF(html);
}

void TOLTraductionEditeur::SetTitre(const std::string& titre)
{
    // Kept even when the current type shows no title, ready for a later change to OLBoite or
    // OLAide.
    titre_ = titre;
    if (dialogue_ && (typeCourant_ == OLBoite || typeCourant_ == OLAide))
        dialogue_->DefinirTitre(titre);
}

QWidget* TOLTraductionEditeur::Dialogue() const { return dialogue_.get(); }

std::string TOLTraductionEditeur::TitreDialogue() const { return dialogue_ ? dialogue_->Titre : std::string(); }

TEnsembleBoutons TOLTraductionEditeur::BoutonsDialogue() const { return dialogue_ ? dialogue_->Boutons : 0; }

int TOLTraductionEditeur::LargeurEditeur() const
{
    // With no frame built, the widget's own width stands in.
    if (cadre_ == nullptr)
        return width();
    return dialogue_ ? dialogue_->Cadre->width() : cadre_->width();
}

int TOLTraductionEditeur::HauteurEditeur() const
{
    if (cadre_ == nullptr)
        return height();
    return dialogue_ ? dialogue_->Cadre->height() : cadre_->height();
}

void TOLTraductionEditeur::SetLargeurEditeur(int largeur)
{
    if (enSynchronisation_ || cadre_ == nullptr)
        return;
    cadre_->resize(largeur, cadre_->height());
    if (dialogue_)
        dialogue_->AjusterAuCadre();
    // Only the width follows; the height stays as it was.
    if (!autonome_)
        resize(Cible()->width(), height());
}

void TOLTraductionEditeur::SetHauteurEditeur(int hauteur)
{
    if (enSynchronisation_ || cadre_ == nullptr)
        return;
    cadre_->resize(cadre_->width(), hauteur);
    if (dialogue_)
        dialogue_->AjusterAuCadre();
    // The dialog's height includes the strip: a frame height of 150 gives 174 here, while
    // HauteurEditeur still answers 150.
    if (!autonome_)
        resize(width(), Cible()->height());
}
