/*
 * Keeps one RTF document inside interchangeable dialogs by storing its state outside them.
 * header_, contenu_ and titre_ outlive each dialog: Reconstruire reads them back from the old
 * frame, destroys it, builds the new one and writes them into it. The setters of those three store
 * the value first and then pass it on to what is live. cadre_ is a borrowed pointer into either
 * dialogue_ or cadreSeul_, of which at most one exists. ChargerRessource drives the same setters
 * from a form resource, and EditerTraductionFiche joins loading and modal display in one call.
 */
#include "ui/dialogues/OLCadreTraductionEditeur.h"

#include "runtime/Journal.h"
#include "ui/base/RessourcesFormes.h"
#include "ui/dialogues/OLMessages.h"
#include "ui/dialogues/OLSkinBoiteDeDialogue.h"

namespace {

// The dialog's title: the assistant's own reading (its edit box in design
// mode), else the band's caption.
std::string CaptionDe(const TOLCustomBoiteDeDialogue& dialogue)
{
    if (const auto* aide = qobject_cast<const TOLMrFicheEditeur*>(&dialogue))
        return aide->Caption();
    return dialogue.Caption();
}

} // namespace

TOLTraductionEditeur::TOLTraductionEditeur(QWidget* proprietaire) : QWidget(proprietaire), TOLSkinnableControle(this)
{
    Initialiser();
}

TOLTraductionEditeur::TOLTraductionEditeur(QWidget* proprietaire, bool autonome, TOLbsSkinData* skinData)
    : QWidget(proprietaire), TOLSkinnableControle(this), autonome_(autonome)
{
    // The skin data has to be in place before Initialiser, because Reconstruire reads OLSkinData()
    // while building the dialog and hands it to the dialog's constructor.
    SetOLSkinData(skinData);
    Initialiser();
}

TOLTraductionEditeur::~TOLTraductionEditeur()
{
    // An embedded dialog or frame is also a Qt child of the editor, so it must be gone before the
    // QWidget base destructor runs and deletes the children still attached.
    dialogue_.reset();
    cadreSeul_.reset();
}

void TOLTraductionEditeur::Initialiser()
{
    // The page of a new document: 2835 twips square.
    header_ = TTextHeader{};
    // At 1440 twips to the inch, 2835 is about 1.97 inches, or 5 cm.
    header_.PageWidth = 2835;
    header_.PageHeight = 2835;
    contenu_.clear();
    ModeEditeur = OLMVisualisation;
    // Indexed by TOLTypeEditeur. Only OLAide is possible at first. The masks are 1 << 8 = 256 for
    // the close button and (1 << 5) | (1 << 6) = 96 for cancel with confirm.
    possibles_ = {TEditeurPossible{false, 0}, TEditeurPossible{false, BoutonEditeur(BoutonFermer)},
                  TEditeurPossible{false, BoutonEditeur(BoutonFermer)},
                  TEditeurPossible{false, static_cast<TEnsembleBoutons>(BoutonEditeur(BoutonAnnuler) | BoutonEditeur(BoutonValider))},
                  TEditeurPossible{true, BoutonEditeur(BoutonFermer)}};
    titre_.clear();
    // With OLAucun as the old kind and no frame yet, RecupererContenu reads nothing back, so the
    // defaults set above survive the first build.
    typeCourant_ = OLAucun;
    Reconstruire(OLAide);
}

TEditeurPossible TOLTraductionEditeur::Possible(int type) const
{
    if (type < 0 || type > 4)
        return {};
    return possibles_[static_cast<std::size_t>(type)];
}

TOLTypeEditeur TOLTraductionEditeur::TypeVerifie(TOLTypeEditeur type) const
{
    if (type == OLAucun || possibles_[type].Possible)
        return type;
    // The lowest possible kind wins: if OLAide is made impossible while OLBoite (1) and
    // OLConfirmation (3) are possible, the answer is OLBoite.
    for (int k = OLAucun; k <= OLAide; ++k)
        if (possibles_[static_cast<std::size_t>(k)].Possible)
            return static_cast<TOLTypeEditeur>(k);
    return OLAucun;
}

void TOLTraductionEditeur::SetTypeCourant(TOLTypeEditeur type)
{
    // The upper bound is tested before type is used as an index into possibles_ below.
    if (type > OLAide || type == typeCourant_)
        return;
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
    if (verifie != typeCourant_) {
        // The rebuild takes its buttons from possibles_, which is already updated, so nothing is
        // left to apply.
        Reconstruire(verifie);
        return;
    }
    // Only these two kinds are built with a button set; for the others the new mask is just
    // stored.
    if (type == typeCourant_ && (type == OLBoite || type == OLConfirmation) && boutonsChanges && dialogue_)
        dialogue_->SetBoutons(possible.Boutons);
}

void TOLTraductionEditeur::Reconstruire(TOLTypeEditeur type)
{
    const TOLTypeEditeur ancien = typeCourant_;
    typeCourant_ = type;
    // Must run while the old dialog and frame still exist, since the page, document and title are
    // read from them.
    RecupererContenu(ancien);
    TOLbsSkinData* skinData = OLSkinData();
    // Cleared before the resets because it points at a widget that they destroy.
    cadre_ = nullptr;
    dialogue_.reset();
    cadreSeul_.reset();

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
        const TOLBDBoutons boutons = possibles_[type].Boutons;
        // Called by the dialog to create its content, with the parent it chooses. The dialog's
        // Contenu() has to be a TOLSkinCadreEditeur, as cadre_ is used after the switch without a
        // null test.
        const TFabriqueContenu contenu = [](QWidget* p) -> QWidget* { return new TOLSkinCadreEditeur(p); };
        switch (type) {
        case OLBoite: {
            auto boite = std::make_unique<TOLSkinBoiteDeDialogue>(parent, boutons, titre_, contenu, skinData);
            boite->SetCaption(titre_);
            dialogue_ = std::move(boite);
            break;
        }
        case OLInformation:
            dialogue_ = std::make_unique<TOLInformation>(parent, contenu, skinData);
            break;
        case OLConfirmation:
            dialogue_ = std::make_unique<TOLConfirmation>(parent, boutons, contenu, skinData);
            break;
        default: {
            auto aide = std::make_unique<TOLMrFicheEditeur>(parent, std::string(), skinData, ModeEditeur);
            aide->SetCaption(titre_);
            dialogue_ = std::move(aide);
            break;
        }
        }
        if (!autonome_) {
            // Placed in the editor as a plain child, not as a window.
            dialogue_->setParent(this, Qt::Widget);
            dialogue_->setGeometry(rect());
            // setParent leaves a widget hidden, so it has to be shown again. An autonomous dialog
            // stays hidden until Afficher.
            dialogue_->show();
        }
        dialogue_->setObjectName(QStringLiteral("BoiteDialogue"));
        cadre_ = qobject_cast<TOLSkinCadreEditeur*>(dialogue_->Contenu());
    }
    // ModeEditeur is read only during a rebuild; assigning it later does not touch the live frame
    // until the kind changes.
    cadre_->SetMode(ModeEditeur);
    cadre_->TypeEditeur = type;
    AppliquerHeader();
    if (!contenu_.empty())
        cadre_->SetTexteRTF(contenu_);
}

void TOLTraductionEditeur::RecupererContenu(TOLTypeEditeur ancien)
{
    // While this flag is set, the page, document and size setters do not write to the frame, so a
    // notification raised by the reading cannot alter what is being read.
    enSynchronisation_ = true;
    if (cadre_ != nullptr) {
        header_ = cadre_->Header();
        contenu_ = cadre_->TexteRTF();
    }
    // Only these two kinds are given titre_. Skipping the others keeps it intact: a title set
    // under OLAide comes back in OLBoite even after a passage through OLInformation.
    if (dialogue_ && (ancien == OLBoite || ancien == OLAide))
        titre_ = CaptionDe(*dialogue_);
    enSynchronisation_ = false;
}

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
    if (dialogue_)
        dialogue_->AjusterTaille();
    // An embedded editor takes the size its content has just adopted; an autonomous one is not the
    // visible window and keeps its own.
    if (!autonome_)
        resize(Cible()->size());
}

void TOLTraductionEditeur::SetHeader(const TTextHeader& header)
{
    header_ = header;
    AppliquerHeader();
}

void TOLTraductionEditeur::SetTexteRiche(const std::string& rtf)
{
    contenu_ = rtf;
    if (!enSynchronisation_ && cadre_ != nullptr)
        cadre_->SetTexteRTF(rtf);
}

void TOLTraductionEditeur::SetTitre(const std::string& titre)
{
    titre_ = titre;
    if (!dialogue_)
        return;
    // Under OLInformation and OLConfirmation the title is only stored, to be used by the next kind
    // that shows it.
    if (auto* aide = qobject_cast<TOLMrFicheEditeur*>(dialogue_.get()))
        aide->SetCaption(titre);
    else if (typeCourant_ == OLBoite)
        dialogue_->SetCaption(titre);
}

QWidget* TOLTraductionEditeur::Dialogue() const { return dialogue_.get(); }

std::string TOLTraductionEditeur::TitreDialogue() const { return dialogue_ ? CaptionDe(*dialogue_) : std::string(); }

TEnsembleBoutons TOLTraductionEditeur::BoutonsDialogue() const { return dialogue_ ? dialogue_->Boutons() : 0; }

int TOLTraductionEditeur::LargeurEditeur() const
{
    if (cadre_ == nullptr)
        return width();
    return dialogue_ ? dialogue_->ClientLargeur() : cadre_->width();
}

int TOLTraductionEditeur::HauteurEditeur() const
{
    if (cadre_ == nullptr)
        return height();
    return dialogue_ ? dialogue_->ClientHauteur() : cadre_->height();
}

void TOLTraductionEditeur::SetLargeurEditeur(int largeur)
{
    if (enSynchronisation_ || cadre_ == nullptr)
        return;
    if (dialogue_)
        dialogue_->SetClientLargeur(largeur);
    else
        cadre_->resize(largeur, cadre_->height());
    // The client width was set, but the outer width of the dialog is read back, so the editor also
    // covers the dialog's borders.
    if (!autonome_)
        resize(Cible()->width(), height());
}

void TOLTraductionEditeur::SetHauteurEditeur(int hauteur)
{
    if (enSynchronisation_ || cadre_ == nullptr)
        return;
    if (dialogue_)
        dialogue_->SetClientHauteur(hauteur);
    else
        cadre_->resize(cadre_->width(), hauteur);
    if (!autonome_)
        resize(width(), Cible()->height());
}

namespace cadretraductionediteur {
namespace {

const TProprieteForme& DuGenre(const TProprieteForme& p, TProprieteForme::TGenre genre)
{
    if (p.Genre != genre)
        throw EDescriptionForme("valeur de type incorrect pour la propriete " + p.Nom);
    return p;
}

int Entier(const TProprieteForme& p)
{
    const long long v = DuGenre(p, TProprieteForme::TGenre::Entier).Entier;
    // Tested on the long long, before the cast to int could lose bits: 0 and 10000 pass, -1 and
    // 10001 throw.
    if (v < 0 || v > 10000)
        throw EDescriptionForme("valeur hors limites pour la propriete " + p.Nom);
    return static_cast<int>(v);
}

TOLTypeEditeur TypeNomme(const TProprieteForme& p)
{
    // The order must follow TOLTypeEditeur, since the index found is cast to the enum. The
    // comparison is case-sensitive.
    static const char* const noms[] = {"OLAucun", "OLBoite", "OLInformation", "OLConfirmation", "OLAide"};
    const std::string& nom = DuGenre(p, TProprieteForme::TGenre::Identifiant).Texte;
    for (int k = OLAucun; k <= OLAide; ++k)
        if (nom == noms[k])
            return static_cast<TOLTypeEditeur>(k);
    throw EDescriptionForme("type d'editeur inconnu : " + nom);
}

} // namespace
} // namespace cadretraductionediteur

void TOLTraductionEditeur::ChargerRessource(const std::string& nom)
{
    using namespace cadretraductionediteur;
    const std::optional<std::string_view> texte = RessourceForme(nom);
    if (!texte)
        throw EDescriptionForme("ressource de fiche introuvable : " + nom);
    const TDescriptionForme d = LireDescriptionForme(*texte);
    if (d.Classe != "TOLTraductionEditeur")
        throw EDescriptionForme("la ressource " + nom + " decrit une fiche " + d.Classe);
    // Order matters: a size is applied to the dialog standing at that moment, which a later change
    // of kind replaces. SetTypeCourant also ignores impossible kinds, so in a new editor OLBoite
    // leaves OLAide in place.
    for (const TProprieteForme& p : d.Proprietes) {
        if (p.Nom == "Titre")
            SetTitre(DuGenre(p, TProprieteForme::TGenre::Texte).Texte);
        else if (p.Nom == "TexteRiche")
            SetTexteRiche(DuGenre(p, TProprieteForme::TGenre::Texte).Texte);
        else if (p.Nom == "LargeurEditeur")
            SetLargeurEditeur(Entier(p));
        else if (p.Nom == "HauteurEditeur")
            SetHauteurEditeur(Entier(p));
        else if (p.Nom == "TypeCourant")
            SetTypeCourant(TypeNomme(p));
        else
            throw EDescriptionForme("propriete inconnue : " + p.Nom);
    }
}

int TOLTraductionEditeur::Afficher() { return dialogue_ ? dialogue_->Afficher() : 0; }

int EditerTraductionFiche(const std::string& nom, TOLbsSkinData* skinData)
{
    if (nom.empty())
        return 0;
    try {
        // The editor itself is never shown, only its dialog. Being local, it destroys that dialog
        // after the result has been taken, and also when loading throws.
        TOLTraductionEditeur editeur(nullptr, true, skinData);
        editeur.ChargerRessource(nom);
        return editeur.Afficher();
    } catch (const std::exception& e) {
        Journaliser(NiveauJournal::Avertissement, "Page d'aide " + nom + " : " + e.what());
    } catch (...) {
        Journaliser(NiveauJournal::Avertissement, "Page d'aide " + nom + " : erreur inconnue");
    }
    return 0;
}
