#include "model/placement/SupCompactageCours.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupDisponibiliteCours.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMemoCours.h"
#include "model/placement/SupParcours.h"
#include "model/placement/SupEvalRess.h"
#include "model/placement/SupPlacementCours.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/frame/ChangementModele.h"
#include "localisation/Traduction.h"
#include "runtime/EnsembleTrie.h"
#include "runtime/InterfaceUtilisateur.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using D = TypeDomaineHebdomadaire;

int32_t Suspension = 0;

struct TGardeSuspension {
    TGardeSuspension() { SuspendreCompactage(); }
    ~TGardeSuspension() { ReprendreCompactage(); }
};

bool Lire(uint32_t numero, TypeCours& c)
{
    TTableModele& t = TableCours();
    return numero != 0 && t.Existe() && XiLire(t.Handle(), numero, &c);
}

bool Place(uint8_t etat)
{
    return EtatPlace(etat);
}

// The memo text on one line (line breaks as spaces).
std::string MemoSurUneLigne(const TypeCours& c)
{
    if (c.Memo == 0)
        return {};
    std::string texte = TexteMemo(static_cast<uint32_t>(c.Memo));
    for (const char* saut : {"\n\r", "\r\n", "\n", "\r"})
        texte = StringReplaceAll(texte, saut, " ");
    return texte;
}

std::vector<TypeRelationCours> RelationsDe(uint32_t cours)
{
    std::vector<TypeRelationCours> r;
    ParcourirRelationsDuCours(cours, [&] {
        r.push_back(RelationCoursCourant());
        return false;
    });
    return r;
}

bool EtatsDifferent(uint8_t a, uint8_t b)
{
    return Place(a) != Place(b) || (a == 0 && b == 3) || (a == 3 && b == 0);
}

// The relations of `source` added to those of `cible`: the relation of the
// same resource and occurrence takes the union of the weeks, a missing one
// is created with the source's weeks.
void CopierRelationsCours(uint32_t source, uint32_t cible)
{
    TTableModele& t = TableRelationCours();
    IServicesModele& s = ServicesModele();
    std::vector<std::pair<uint32_t, int32_t>> vues; // resource, occurrences seen
    for (const TypeRelationCours& r : RelationsDe(source)) {
        auto it = std::find_if(vues.begin(), vues.end(), [&](const auto& v) { return v.first == r.RessourceRelation; });
        if (it == vues.end())
            it = vues.insert(vues.end(), {r.RessourceRelation, 0});
        const int32_t occurrence = ++it->second;
        t.Empiler();
        if (AllerARelationCoursRessource(cible, r.RessourceRelation, occurrence)) {
            TypeRelationCours& c = RelationCoursCourant();
            const D u = c.SemainesRelation + r.SemainesRelation;
            if (u != c.SemainesRelation) {
                c.SemainesRelation = u;
                if (XiModifier(t.Handle()))
                    s.MarquerArticleModifie(1, t.NumeroTable());
            }
        } else {
            InitialiserRelationCours();
            TypeRelationCours& c = RelationCoursCourant();
            c.RessourceRelation = r.RessourceRelation;
            c.CoursRelation = cible;
            c.GenreRessourceRelation = r.GenreRessourceRelation;
            c.SemainesRelation = r.SemainesRelation;
            if (XiInserer(t.Handle()) && XiStatut() == 1)
                s.MarquerArticleModifie(0, t.NumeroTable());
        }
        t.Depiler();
    }
}

// Deletes the current course after a merge: off its place first, then its
// relations, family links and availability records.
void SupprimerCoursFusionne()
{
    TTableModele& t = TableCours();
    const uint32_t numero = t.NumeroCourant();
    const TypeCours c = CoursCourant();
    if (Place(c.EtatPlacement))
        static_cast<void>(PoserCoursCourant(3, c.Domaine, TypePoidsPlacement{}, 0, 0, false, c.Domaine,
                                            static_cast<int32_t>(NbPlaces), nullptr, false));
    if (!t.AllerA(numero))
        return;
    static_cast<void>(RetirerRelationsCoursCourant(false));
    static_cast<void>(SupprimerRelationsParenteDuCours(numero));
    static_cast<void>(SupprimerAutorisations(numero, 31));
    if (t.AllerA(numero)) {
        ServicesModele().MarquerArticleModifie(2, t.NumeroTable());
        XiSupprimer(t.Handle());
    }
}

// A child of a parent made current (true) before RecalculerParent.
bool AllerAUnFils()
{
    return AllerAuPremierCoursFils();
}

} // namespace

void SuspendreCompactage()
{
    ++Suspension;
}

void ReprendreCompactage()
{
    if (Suspension > 0)
        --Suspension;
}

bool CompactageSuspendu()
{
    return Suspension > 0;
}

uint8_t DifferencesCours(uint32_t a, uint32_t b, uint16_t masque)
{
    TypeCours A{}, B{};
    if (!Lire(a, A) || !Lire(b, B))
        return 0;
    uint8_t valeur = 0;
    auto tester = [&](uint16_t bit, bool differe, uint8_t v) {
        if (valeur == 0 && (masque & bit) != 0 && differe)
            valeur = v;
    };
    tester(DiffDuree, A.Duree != B.Duree, 6);
    tester(DiffMatiere, A.Matiere != B.Matiere, 6);
    tester(DiffTypologie, A.TypologieCours != B.TypologieCours, 2);
    tester(DiffPonderation, A.Ponderation != B.Ponderation, 2);
    tester(DiffPonderationT2, A.PonderationT2 != B.PonderationT2, 2);
    tester(DiffProtege, A.Protege != B.Protege, 2);
    tester(DiffProprietaire, A.Proprietaire.Texte() != B.Proprietaire.Texte(), 2);
    if (valeur == 0 && (masque & DiffMemo) != 0)
        tester(DiffMemo, CompareText(MemoSurUneLigne(A), MemoSurUneLigne(B)) != 0, 2);
    tester(DiffSite, A.Site != B.Site, 2);
    tester(DiffMobile, A.Mobile != B.Mobile, 2);
    tester(DiffPlaceVariable, A.PlaceVariable != B.PlaceVariable, 2);
    tester(DiffEtat, EtatsDifferent(A.EtatPlacement, B.EtatPlacement), 1);
    if (Place(B.EtatPlacement)) {
        tester(DiffPlace, A.Place != B.Place, 1);
        tester(DiffDomaine, !(A.Domaine * B.Domaine).EstVide(), 1);
    }
    if ((valeur & 4) == 0 && B.Mobile != 0 && (masque & DiffRessources) != 0) {
        const std::vector<TypeRelationCours> ra = RelationsDe(a), rb = RelationsDe(b);
        bool differe = ra.size() != rb.size();
        for (const TypeRelationCours& r : rb)
            if (!differe)
                differe = std::none_of(ra.begin(), ra.end(), [&](const TypeRelationCours& x) {
                    return x.RessourceRelation == r.RessourceRelation && x.SemainesRelation == r.SemainesRelation;
                });
        if (differe)
            valeur = 6;
    }
    return valeur;
}

bool FusionnerCours(uint32_t a, uint32_t b, uint8_t& difference)
{
    difference = DifferencesCours(a, b, DiffTout);
    TypeCours copie{};
    if (difference != 0 || a == b || !Lire(b, copie))
        return false;
    TTableModele& t = TableCours();
    t.Empiler();
    if (copie.GenreCours == 1 && copie.Mobile == 0)
        CopierRelationsCours(b, a);
    if (t.AllerA(b)) {
        if (CoursCourant().EtatPlacement == 1 || CoursCourant().EtatPlacement == 5) {
            CoursCourant().EtatPlacement = 2;
            XiModifier(t.Handle());
        }
        SupprimerCoursFusionne();
    }
    if (t.AllerA(a)) {
        if (CoursCourant().EtatPlacement == 3 && copie.EtatPlacement == 0) {
            const D d = CoursCourant().Domaine;
            static_cast<void>(
                PoserCoursCourant(0, d, TypePoidsPlacement{}, 0, 0, false, d, CoursCourant().Place, nullptr, false));
            t.AllerA(a);
        }
        TypeCours& c = CoursCourant();
        c.Domaine = c.Domaine + copie.Domaine;
        c.DomainePotentiel = c.DomainePotentiel + copie.DomainePotentiel;
        c.NombreSemaines += copie.NombreSemaines;
        c.QuantiteCours = std::max(c.QuantiteCours, copie.QuantiteCours);
        if ((copie.EtatPlacement == 1 || copie.EtatPlacement == 5) && c.EtatPlacement != 1)
            c.EtatPlacement = copie.EtatPlacement;
        if (c.EtatPlacement == 0 && c.IndicateurCompactage == 0)
            c.IndicateurCompactage = copie.IndicateurCompactage;
        EcrireCoursCourant();
        if (c.Mobile != 0 && c.PlaceVariable != 2) {
            RecalculerPotentielFils();
            t.AllerA(a);
        }
        VerifierRegroupementCours(true);
    }
    t.Depiler();
    return true;
}

void RecalculerParent()
{
    TTableModele& t = TableCours();
    if (t.NumeroCourant() == 0 || CoursCourant().GenreCours != 1)
        return;
    t.Empiler();
    if (!AllerAuCoursParent()) {
        t.Depiler();
        return;
    }
    const uint32_t parent = t.NumeroCourant();
    TypeCours& p = CoursCourant();
    p.EtatPlacement = 4;
    p.Domaine = D{};
    p.DomainePotentiel = D{};
    p.NombreSemaines = 0;
    XiModifier(t.Handle());
    std::vector<TypeCours> fils;
    ParcourirCoursFils(
        [&] {
            fils.push_back(CoursCourant());
            return false;
        },
        false);
    if (t.AllerA(parent)) {
        TypeCours& r = CoursCourant();
        bool premier = true;
        for (const TypeCours& f : fils) {
            if (premier) {
                r.Duree = f.Duree;
                r.TypologieCours = f.TypologieCours;
                r.Ponderation = f.Ponderation;
                r.PonderationT2 = f.PonderationT2;
                r.Protege = f.Protege;
                r.Proprietaire = f.Proprietaire;
                premier = false;
            } else {
                r.TypologieCours = std::min(r.TypologieCours, f.TypologieCours);
                r.Ponderation = std::min(r.Ponderation, f.Ponderation);
                r.PonderationT2 = std::min(r.PonderationT2, f.PonderationT2);
            }
            r.QuantiteCours = std::max(r.QuantiteCours, f.QuantiteCours);
            r.EtatPlacement = EtatPlacementDominant(r.EtatPlacement, f.EtatPlacement);
            r.Place = static_cast<int32_t>(NbPlaces);
            if (r.EtatPlacement == 0)
                r.IndicateurCompactage = f.IndicateurCompactage;
            r.DomainePotentiel = r.DomainePotentiel + f.DomainePotentiel;
            r.Domaine = r.Domaine + f.Domaine;
            r.NombreSemaines += f.NombreSemaines;
        }
        EcrireCoursCourant();
    }
    t.Depiler();
}

void RecalculerPotentielFils()
{
    TTableModele& t = TableCours();
    if (t.NumeroCourant() == 0)
        return;
    t.Empiler();
    if (!AllerAuCoursParent() || CoursCourant().GenreCours != 0) {
        t.Depiler();
        return;
    }
    const D potentiel = CoursCourant().DomainePotentiel;
    const D pris = DomaineDesCoursFils();
    ParcourirCoursFils(
        [&] {
            TypeCours& f = CoursCourant();
            const D nouveau = f.Domaine + (potentiel - pris);
            if (nouveau != f.DomainePotentiel) {
                f.DomainePotentiel = nouveau;
                EcrireCoursCourant();
            }
            return false;
        },
        false);
    t.Depiler();
}

namespace {

// The children of the parent of the current course (of the course itself
// for a parent), in walk order; `parent` receives the parent's record.
std::vector<uint32_t> FilsDuParent(TypeCours& parent)
{
    if (!AllerAuCoursParent() || CoursCourant().GenreCours != 0)
        return {};
    parent = CoursCourant();
    return NumerosCoursFils();
}

} // namespace

void HarmoniserRelationsFils()
{
    TTableModele& t = TableCours();
    if (t.NumeroCourant() == 0)
        return;
    t.Empiler();
    TypeCours parent{};
    const std::vector<uint32_t> fils = FilsDuParent(parent);
    if (fils.size() > 1 && parent.Mobile == 0) {
        for (std::size_t i = 0; i + 1 < fils.size(); ++i)
            CopierRelationsCours(fils[i], fils[i + 1]);
        for (std::size_t i = fils.size() - 1; i > 0; --i)
            CopierRelationsCours(fils[i], fils[i - 1]);
    }
    t.Depiler();
}

void RestreindreRelationsFils()
{
    TTableModele& t = TableCours();
    if (t.NumeroCourant() == 0)
        return;
    t.Empiler();
    TypeCours parent{};
    const std::vector<uint32_t> fils = FilsDuParent(parent);
    if (parent.Mobile != 0) {
        TTableModele& relations = TableRelationCours();
        for (uint32_t f : fils) {
            TypeCours c{};
            if (!Lire(f, c))
                continue;
            const D garde = Place(c.EtatPlacement) ? c.Domaine : c.DomainePotentiel;
            ParcourirRelationsDuCours(f, [&] {
                TypeRelationCours& r = RelationCoursCourant();
                const D w = r.SemainesRelation * garde;
                if (w == r.SemainesRelation)
                    return false;
                if (w.EstVide()) {
                    static_cast<void>(RetirerRelationCours(false));
                    return false;
                }
                r.SemainesRelation = w;
                if (XiModifier(relations.Handle()))
                    ServicesModele().MarquerArticleModifie(1, relations.NumeroTable());
                return false;
            });
        }
    }
    t.Depiler();
}

void CalculerDifferencesFils()
{
    TTableModele& t = TableCours();
    if (t.NumeroCourant() == 0 || CoursCourant().GenreCours == 2)
        return;
    t.Empiler();
    if (AllerAuCoursParent()) {
        const std::vector<uint32_t> fils = NumerosCoursFils();
        uint8_t bits = 0;
        for (std::size_t i = 1; i < fils.size(); ++i)
            bits |= DifferencesCours(fils.front(), fils[i], DiffContenu);
        for (uint32_t f : fils)
            if (t.AllerA(f) && CoursCourant().OptionsCours != bits) {
                CoursCourant().OptionsCours = bits;
                EcrireCoursCourant();
            }
    }
    t.Depiler();
}

bool CompacterCours()
{
    TTableModele& t = TableCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // The answer names the course made current.
    TChangementModele c = RequeteCreation(t, CM_COMPACTER_COURS, {});
    c.Parametre = t.IdentifiantCourant();
    c.Nomme = true;
    c.FenetreAttente = true;
    c.EmpilerPourRequeteSeule = true;
    return ExecuterChangement(c, [&] {
        if (CompactageSuspendu())
            return true;
        if (CoursCourant().GenreCours == 2)
            return false;
        TGardeSuspension suspension;

        const bool depuisFils = CoursCourant().GenreCours == 1;
        if (depuisFils && !AllerAuCoursParent())
            return false;
        const uint32_t parent = t.NumeroCourant();
        std::vector<uint32_t> famille = NumerosCoursFils();

        bool fusion = false;
        bool parentRecalcule = false;
        uint8_t bits = 0;
        if (famille.size() >= 2) {
            do {
                const uint32_t premier = famille.front();
                for (std::size_t i = 1; i < famille.size();) {
                    uint8_t d = 0;
                    if (FusionnerCours(premier, famille[i], d)) {
                        famille.erase(famille.begin() + static_cast<std::ptrdiff_t>(i));
                        fusion = true;
                    } else {
                        bits |= d;
                        ++i;
                    }
                }
                famille.erase(famille.begin());
            } while (!depuisFils && famille.size() > 1);
            if (t.AllerA(parent) && AllerAUnFils())
                RecalculerParent();
            parentRecalcule = true;
        }

        if (!t.AllerA(parent))
            return fusion;
        const std::vector<uint32_t> fils = NumerosCoursFils();
        if (fils.size() == 1) {
            if (!parentRecalcule && t.AllerA(fils.front()))
                RecalculerParent();
            if (t.AllerA(fils.front())) {
                if (CoursCourant().EtatPlacement == 1 || CoursCourant().EtatPlacement == 5) {
                    CoursCourant().EtatPlacement = 2;
                    XiModifier(t.Handle());
                }
                const TypeCours enfant = CoursCourant();
                SupprimerCoursFusionne();
                if (t.AllerA(parent)) {
                    TypeCours& p = CoursCourant();
                    p.Matiere = enfant.Matiere;
                    p.Place = enfant.Place;
                    if (p.EtatPlacement == 3)
                        p.EtatPlacement = enfant.EtatPlacement;
                    if (p.EtatPlacement == 0 && p.IndicateurCompactage == 0)
                        p.IndicateurCompactage = enfant.IndicateurCompactage;
                    p.GenreCours = 2;
                    p.OptionsCours = 0;
                    EcrireCoursCourant();
                }
            }
        } else {
            for (uint32_t f : fils)
                if (t.AllerA(f)) {
                    CoursCourant().OptionsCours = static_cast<uint8_t>(bits & ~1u);
                    EcrireCoursCourant();
                }
        }
        t.AllerA(parent);
        return fusion;
    });
}

bool CompacterEnsembleCours(TypeEnsembleTrie& ensemble)
{
    TTableModele& t = TableCours();
    if (!t.Existe())
        return false;
    // The answer names the courses compacted, which the set then holds.
    TChangementModele c = Requete(CM_COMPACTER_ENSEMBLE_COURS, 0, t.ConstruireBufferIdentifiants(ensemble));
    c.FenetreAttente = true;
    c.EmpilerPourRequeteSeule = true;
    c.Reponse = TReponseChangement::Donnees;
    c.TailleReponse = 4 + 4 * static_cast<uint32_t>(ensemble.Nombre);
    c.Recevoir = [&](std::span<const uint8_t> reponse) {
        EnsembleVider(ensemble);
        t.DecoderBufferIdentifiants(reponse, ensemble);
    };
    return ExecuterChangement(c, [&] {
        TypeEnsembleTrie compactes{};
        EnsembleInitialiser(compactes);
        // Several courses are counted in the waiting window.
        const int32_t total = ensemble.Nombre;
        const std::string texte = total > 1 ? TexteCle("SupConstTraitement_en_cours_...7") : std::string();
        struct TFinProgression {
            bool active;
            ~TFinProgression()
            {
                if (active)
                    TerminerProgression();
            }
        } fin{total > 1};
        if (fin.active)
            DebuterProgression(texte);
        t.Empiler();
        for (int32_t i = 1; i <= total; ++i) {
            if (t.AllerA(ensemble[i]) && CompacterCours())
                EnsembleAjouter(ensemble[i], compactes);
            if (fin.active)
                AvancerProgression(texte, i, total, i == 1);
        }
        t.Depiler();
        EnsembleVider(ensemble);
        ensemble = compactes;
        return true;
    });
}
