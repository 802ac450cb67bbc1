/*
 * Moves skin data through a widget tree in both directions. Downward, a holder that receives data
 * stores it and hands it to the children, whose own holders repeat the step; upward, a holder
 * without data climbs its parents to the nearest one that has some. The holder then dresses its
 * widget in a fixed order: subscription to the colour set, palette, font, mask, change handler,
 * repaint. One helper object, made on first need, serves both as event filter and as context of
 * that subscription. A similar walk spreads a container's enabled state.
 */
#include "ui/style/OLSkinnable.h"

#include "ui/base/UtilitairesCouleur.h"
#include "ui/style/OLArrondi.h"
#include "ui/style/OLStyle.h"
#include "ui/style/OLbsSkinData.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace {

// A cross-cast on the widget's dynamic type: null for a null widget or one that does not implement
// ISkinnable. The const is dropped because callers may need SetOLSkinData.
ISkinnable* skinnable(const QWidget* w) { return dynamic_cast<ISkinnable*>(const_cast<QWidget*>(w)); }

std::vector<QWidget*> enfantsDirects(QWidget* w)
{
    // A copy of the list, since handlers run during a walk may add or reorder children.
    std::vector<QWidget*> enfants;
    for (QObject* o : w->children())
        if (auto* e = qobject_cast<QWidget*>(o))
            enfants.push_back(e);
    return enfants;
}

} // namespace

// The holder's eyes on the widget: its events (an event filter) and the
// context of the watch on the colour set. Not a child of the widget, so
// that it is no part of the widget's children; the holder deletes it.
class TOLCustomSkinnable::TVeilleur : public QObject {
public:
    explicit TVeilleur(TOLCustomSkinnable& holder) : holder_(holder) {}

    bool eventFilter(QObject*, QEvent* e) override
    {
        // The flags are read at each event, so SetPrendreSkinParent(0) stops the lookups although
        // the filter stays installed. Filters run before the widget's own handler: data taken at
        // Paint is in place for that same painting.
        const unsigned moments = holder_.prendreParent_;
        switch (e->type()) {
        case QEvent::Paint:
            if (moments & PrendreALaPeinture)
                holder_.InitialiserSkinData();
            break;
        case QEvent::Polish:
            if (moments & PrendreAuPolissage)
                holder_.InitialiserSkinData();
            break;
        case QEvent::Show:
            if (moments & PrendreALAffichage)
                holder_.InitialiserSkinData();
            break;
        case QEvent::ParentChange:
            if (moments & PrendreAuChangementDeParent)
                holder_.InitialiserSkinData();
            break;
        case QEvent::Resize:
            if (holder_.masqueArrondi_)
                holder_.DonnerMasque();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TOLCustomSkinnable& holder_;
};

TOLCustomSkinnable::TOLCustomSkinnable(QWidget* controle) : controle_(controle) {}

TOLCustomSkinnable::~TOLCustomSkinnable()
{
    QObject::disconnect(suivi_);
    delete veilleur_;
}

void TOLCustomSkinnable::SetOLSkinData(TOLbsSkinData* valeur)
{
    if (valeur == skinData_ || !habille_)
        return;
    skinData_ = valeur;
    if (controle_)
        TOutilSkinnable::AppliquerAuxEnfants(controle_, valeur);
    // The children first: at a change of colour set, they take their
    // colours again before their container, as they took them first.
    Suivre();
    DonnerPalette();
    DonnerPolice();
    if (valeur && masqueArrondi_)
        DonnerMasque();
    if (valeur && surChangement_)
        surChangement_(valeur);
    if (controle_)
        controle_->update();
}

void TOLCustomSkinnable::SetPaletteDuJeu(bool valeur)
{
    paletteDuJeu_ = valeur;
    Suivre();
    DonnerPalette();
}

void TOLCustomSkinnable::SetRolesDuJeu(std::initializer_list<QPalette::ColorRole> roles)
{
    rolesDuJeu_ = 0;
    // Window (10) and Mid (5) give 1024 + 32 = 1056; an empty list leaves 0, read as all seven.
    for (QPalette::ColorRole role : roles)
        rolesDuJeu_ |= 1u << role;
    DonnerPalette();
}

void TOLCustomSkinnable::DonnerPalette()
{
    if (!paletteDuJeu_ || !skinData_ || !controle_)
        return;
    const QPalette jeu = PaletteJeuCouleurs(skinData_->SkinJeuxCouleurs(), controle_->palette());
    if (!rolesDuJeu_) {
        controle_->setPalette(jeu);
        return;
    }
    QPalette palette = controle_->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        if (rolesDuJeu_ & (1u << role))
            for (int groupe = 0; groupe < QPalette::NColorGroups; ++groupe) {
                const auto g = static_cast<QPalette::ColorGroup>(groupe);
                const auto r = static_cast<QPalette::ColorRole>(role);
                palette.setColor(g, r, jeu.color(g, r));
            }
    controle_->setPalette(palette);
}

void TOLCustomSkinnable::SetPoliceDuSkin(int numero)
{
    police_ = numero;
    Suivre();
    DonnerPolice();
}

void TOLCustomSkinnable::DonnerPolice()
{
    // Changing UseSkinFont applies nothing by itself: it counts from the next skin data, colour
    // set change or SetPoliceDuSkin.
    if (police_ >= 0 && useSkinFont_ && skinData_ && controle_)
        AppliquerPoliceSkin(controle_, skinData_, police_);
}

void TOLCustomSkinnable::SetSuivreJeuCouleurs(bool valeur)
{
    suivreJeu_ = valeur;
    Suivre();
}

void TOLCustomSkinnable::SetPrendreSkinParent(unsigned moments)
{
    prendreParent_ = moments;
    if (moments)
        Veiller();
}

void TOLCustomSkinnable::SetMasqueArrondi(bool valeur)
{
    masqueArrondi_ = valeur;
    if (valeur)
        Veiller();
}

void TOLCustomSkinnable::Veiller()
{
    if (!controle_)
        return;
    if (!veilleur_)
        veilleur_ = new TVeilleur(*this);
    // Needed even when the object exists, since Suivre may have made it without installing it. Qt
    // moves a filter installed twice rather than calling it twice.
    controle_->installEventFilter(veilleur_);
}

void TOLCustomSkinnable::DonnerMasque()
{
    if (!controle_)
        return;
    const QRegion r = RegionControleSkin(controle_->width(), controle_->height(), skinData_ != nullptr);
    if (r.isEmpty())
        controle_->clearMask();
    else
        controle_->setMask(r);
}

// Rebuilds the subscription from the present settings; it must run after skinData_ or one of them
// changes. Dropping the old connection first keeps one reaction per change and lets go of the
// former skin data.
void TOLCustomSkinnable::Suivre()
{
    QObject::disconnect(suivi_);
    suivi_ = {};
    if ((!suivreJeu_ && !paletteDuJeu_ && police_ < 0) || !skinData_)
        return;
    if (!veilleur_)
        veilleur_ = new TVeilleur(*this);
    suivi_ = QObject::connect(skinData_, &TOLbsSkinData::JeuCouleursChange, veilleur_, [this] {
        // The children are not visited: a holder that follows the set has its own connection.
        DonnerPalette();
        DonnerPolice();
        if (suivreJeu_ && skinData_ && surChangement_)
            surChangement_(skinData_);
        if (controle_)
            controle_->update();
    });
}

void TOLCustomSkinnable::SetHabille(bool valeur)
{
    // Before the flag changes, because SetOLSkinData ignores every value, null included, once it
    // is unset.
    if (!valeur)
        OublierSkinData(true);
    habille_ = valeur;
}

bool TOLCustomSkinnable::ChercherSkinData()
{
    TOLbsSkinData* trouvee = nullptr;
    if (!habille_ || !controle_ || !TOutilSkinnable::ChercherSkinDataParents(controle_, trouvee))
        return false;
    SetOLSkinData(trouvee);
    return true;
}

void TOLCustomSkinnable::InitialiserSkinData()
{
    if (!ADesSkinData())
        ChercherSkinData();
}

void TOLCustomSkinnable::OublierSkinData(bool notifier)
{
    if (notifier) {
        SetOLSkinData(nullptr);
    } else {
        // Set directly, so children, handler and repaint are left out; Suivre then finds no data
        // and ends the subscription.
        skinData_ = nullptr;
        Suivre();
    }
}

void AppliquerPoliceSkin(QWidget* controle, TOLbsSkinData* donnees, int numero)
{
    // Only the upper end is checked: numero must be zero or more, as DonnerPolice ensures.
    if (!donnees || numero >= donnees->NombrePolices())
        return;
    const TPoliceSkin& skin = donnees->Police(numero);
    QFont police = controle->font();
    police.setFamily(skin.Police.family());
    // A font sized in pixels reports -1 here; the widget then keeps its own size.
    if (skin.Police.pointSize() > 0)
        police.setPointSize(skin.Police.pointSize());
    police.setBold(skin.Police.bold());
    police.setItalic(skin.Police.italic());
    police.setUnderline(skin.Police.underline());
    police.setStrikeOut(skin.Police.strikeOut());
    if (police != controle->font())
        controle->setFont(police);
    QPalette palette = controle->palette();
    if (palette.color(QPalette::WindowText) != VersQColor(skin.Couleur)) {
        palette.setColor(QPalette::WindowText, VersQColor(skin.Couleur));
        controle->setPalette(palette);
    }
}

bool TOutilSkinnable::ChercherSkinDataParents(const QWidget* controle, TOLbsSkinData*& skinData)
{
    // Starts at the parent, so the widget itself is not considered; skinnable ancestors without
    // data are passed over, and skinData is left untouched on failure.
    for (const QWidget* p = controle ? controle->parentWidget() : nullptr; p; p = p->parentWidget())
        if (ISkinnable* s = skinnable(p); s && s->ADesSkinData()) {
            skinData = s->OLSkinData();
            return true;
        }
    return false;
}

bool TOutilSkinnable::ChercherSkinDataControle(const QWidget* controle, TOLbsSkinData*& skinData)
{
    if (ISkinnable* s = skinnable(controle); s && s->ADesSkinData()) {
        skinData = s->OLSkinData();
        return true;
    }
    return ChercherSkinDataParents(controle, skinData);
}

void TOutilSkinnable::AppliquerAuxEnfants(QWidget* controle, TOLbsSkinData* skinData)
{
    if (!controle)
        return;
    for (QWidget* enfant : enfantsDirects(controle)) {
        if (ISkinnable* s = skinnable(enfant)) {
            // Given A, a child holding B keeps B; given null, it loses B. SetOLSkinData carries
            // the walk on, and a holder whose value does not change stops it there.
            if (!s->ADesSkinData() || !skinData)
                s->SetOLSkinData(skinData);
        } else {
            AppliquerAuxEnfants(enfant, skinData);
        }
    }
}

void TOLTransmetteurActivation::Transmettre(bool actif)
{
    ActiverEnfants(controle_, actif, {});
    if (actif && surActivation_)
        surActivation_(controle_);
    if (controle_)
        controle_->update();
}

void TOLTransmetteurActivation::ActiverEnfants(QWidget* controle, bool actif, const std::vector<QWidget*>& exclusions)
{
    if (!controle)
        return;
    for (QWidget* enfant : enfantsDirects(controle)) {
        const bool exclu = std::find(exclusions.begin(), exclusions.end(), enfant) != exclusions.end();
        if (!exclu)
            enfant->setEnabled(actif);
        // An excluded child shields everything below it; an ITransmetteurActivation child is
        // switched above but its inside is left to it.
        if (!exclu && !dynamic_cast<ITransmetteurActivation*>(enfant))
            ActiverEnfants(enfant, actif, exclusions);
    }
}
