#include "model/tables/SupRelationCours.h"

#include "dataclient/NetXi.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
// A change marks its resource for the occupation recompute
// (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr int32_t IndexPaireRelationCours = 1, IndexCours = 2, IndexIdentifiantRelationCours = 3;



uint32_t NumeroDeRelationCours(TTableModele& table, int32_t identifiant)
{
    if (!table.Existe() || identifiant == 0)
        return 0;
    return table.NumeroDeIdentifiant(identifiant);
}

bool LireCoursRelationCours(uint32_t numero, TypeCours& c)
{
    return TableCours().Existe() && numero != 0 && XiLire(TableCours().Handle(), numero, &c);
}

bool VersLocalRelationCours(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto& r = *static_cast<TypeRelationCours*>(destination);
    const uint32_t ressource = NumeroDeRelationCours(TableRessource(), LireI32(s));
    const uint32_t cours = NumeroDeRelationCours(TableCours(), LireI32(s + 4));
    if (ressource == 0 || cours == 0) {
        std::vector<std::string> textes;
        if (ressource == 0)
            textes.push_back("Impossible d'acc\xE9" "der \xE0 la ressource");
        if (cours == 0)
            textes.push_back("Impossible d'acc\xE9" "der au cours");
        DefinirErreursConversion("Export TNetRelationCours", std::move(textes));
        return false;
    }
    r.IdentifiantRelation = identifiant;
    r.RessourceRelation = ressource;
    r.CoursRelation = cours;
    r.GenreRessourceRelation = GenreRessource(ressource);
    for (int i = 0; i < 7; ++i)
        r.SemainesRelation.octets[i] = s[8 + i];
    return true;
}

bool VersReseauRelationCours(const void* source, void* destination, int32_t, uint8_t)
{
    const auto& r = *static_cast<const TypeRelationCours*>(source);
    if (r.NonTransmisRelation == 1)
        return false;
    auto* d = static_cast<uint8_t*>(destination);
    PoserI32(d, IdentifiantDeReference(SlotRessource, r.RessourceRelation));
    PoserI32(d + 4, IdentifiantDeReference(SlotCours, r.CoursRelation));
    for (int i = 0; i < 7; ++i)
        d[8 + i] = r.SemainesRelation.octets[i];
    d[15] = 0;
    return true;
}

TDefinitionTable DefinirTableRelationCours()
{
    const TSegmentIndex ressource{offsetof(TypeRelationCours, RessourceRelation), 4, ComparerCardinaux};
    const TSegmentIndex cours{offsetof(TypeRelationCours, CoursRelation), 4, ComparerCardinaux};
    const TSegmentIndex genre{offsetof(TypeRelationCours, GenreRessourceRelation), 1, ComparerOctets};
    TDefinitionTable d;
    d.Nom = ".RLC";
    d.Slot = SlotRelationCours;
    d.TailleLocale = sizeof(TypeRelationCours);
    d.Index = {
        {{ressource, cours}, false},
        {{cours, genre, ressource}, false},
        {{{offsetof(TypeRelationCours, IdentifiantRelation), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = IndexIdentifiantRelationCours;
    d.Dispositions = {{false, {}, TailleReseauRelationCours, VersLocalRelationCours, "TNetRelationCours"}};
    d.VersReseau = VersReseauRelationCours;
    d.CreationsParDefaut = ValeursParDefautRelationsCours;
    // The relation's resource waits for its occupation values: before a
    // change or a deletion, after a creation.
    d.AvantModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 0)
            MarquerRessource(static_cast<const TypeRelationCours*>(local)->RessourceRelation);
    };
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre == 0)
            MarquerRessource(static_cast<const TypeRelationCours*>(local)->RessourceRelation);
    };
    return d;
}

// The record numbers of the relations between a resource and a course, in
// record order.
std::vector<uint32_t> RelationsPaire(uint32_t ressource, uint32_t cours)
{
    std::vector<uint32_t> numeros;
    TTableModele& t = TableRelationCours();
    TypeRelationCours cle{};
    cle.RessourceRelation = ressource;
    cle.CoursRelation = cours;
    t.Parcourir(IndexPaireRelationCours, 2, &cle, [&] { return numeros.push_back(t.NumeroCourant()), false; });
    std::sort(numeros.begin(), numeros.end());
    return numeros;
}

// The weeks a relation of that course may hold.
TypeDomaineHebdomadaire Coupees(const TypeCours& c, const TypeDomaineHebdomadaire& semaines)
{
    return c.Mobile ? semaines : semaines * c.Domaine;
}

std::vector<uint8_t> BlocCoursRessource(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines)
{
    std::vector<uint8_t> b(24, 0);
    PoserI32(b.data(), IdentifiantDeReference(SlotCours, cours));
    PoserI32(b.data() + 4, IdentifiantDeReference(SlotRessource, ressource));
    for (int i = 0; i < 7; ++i)
        b[8 + static_cast<std::size_t>(i)] = semaines.octets[i];
    return b;
}

// Writes the current relation's work record back.
bool Recrire()
{
    TTableModele& t = TableRelationCours();
    if (!XiModifier(t.Handle()) || XiStatut() != 0)
        return false;
    ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
    ServicesModele().SignalerModificationSession();
    return true;
}

} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationCours, TypeRelationCours, DefinirTableRelationCours)

void InitialiserRelationCours()
{
    TableRelationCours().Initialiser();
}

void ValeursParDefautRelationsCours()
{
    TableRelationCours().CreerParDefaut(CM_VALEURS_PAR_DEFAUT_RELATIONS_COURS, [] {});
}

bool AjouterRessourceAuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe())
        return false;
    // The answer names the relation made, which becomes current.
    return ExecuterChangement(
        RequeteCreation(t, CM_AJOUTER_RESSOURCE_AU_COURS, BlocCoursRessource(cours, ressource, semaines)), [&] {
        TypeCours c{};
        TypeRessource r{};
        if (!LireCoursRelationCours(cours, c) || !RessourceExiste(ressource) ||
            !XiLire(TableRessource().Handle(), ressource, &r))
            return false;
        const bool groupe = r.Genre == GenreSalle && r.ReferenceA != 1;
        if (!groupe && !RelationsPaire(ressource, cours).empty())
            return false;
        const TypeDomaineHebdomadaire retenues = Coupees(c, semaines);
        if (retenues.EstVide())
            return false;
        InitialiserRelationCours();
        TypeRelationCours& n = RelationCoursCourant();
        n.RessourceRelation = ressource;
        n.CoursRelation = cours;
        n.GenreRessourceRelation = r.Genre;
        n.SemainesRelation = retenues;
        if (!XiInserer(t.Handle()) || XiStatut() != 1)
            return false;
        ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
        ServicesModele().SignalerModificationSession();
        return true;
    });
}

bool ModifierDomaineRelationCours(const TypeDomaineHebdomadaire& semaines)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitModifierCours())
        return false;
    TGardeTraitementModele garde(CM_MODIFIER_DOMAINE_RELATION_COURS);
    TypeCours c{};
    if (!LireCoursRelationCours(RelationCoursCourant().CoursRelation, c))
        return false;
    // The answer names the relation, which becomes current; with no week
    // left the server removed it, which is done.
    const int32_t identifiant = t.IdentifiantCourant();
    TChangementModele changement =
        RequeteNommee(t, CM_MODIFIER_DOMAINE_RELATION_COURS, identifiant, {semaines.octets, sizeof semaines.octets});
    changement.Empiler = false;
    changement.Reponse = TReponseChangement::Donnees;
    changement.TailleReponse = 4;
    bool resultat = true;
    changement.Recevoir = [&](std::span<const uint8_t> reponse) {
        resultat = (reponse.size() >= 4 && SelectionnerRelationCours(LireI32(reponse.data()))) ||
                   !SelectionnerRelationCours(identifiant);
    };
    return ExecuterChangement(changement, [&] {
        const TypeDomaineHebdomadaire retenues = Coupees(c, semaines);
        if (retenues.EstVide())
            return static_cast<void>(RetirerRelationCours(false)), true;
        RelationCoursCourant().SemainesRelation = retenues;
        return Recrire();
    }) && resultat;
}

bool RetirerRelationCours(bool avecEnfants)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    const uint8_t drapeau = avecEnfants ? 1 : 0;
    return ExecuterChangement(RequeteDuCourant(t, CM_RETIRER_RELATION_COURS, {&drapeau, 1}), [&] {
        IServicesModele& s = ServicesModele();
        const TypeRelationCours r = RelationCoursCourant();
        const uint32_t numero = t.NumeroCourant();
        TypeCours c{};
        if (avecEnfants && LireCoursRelationCours(r.CoursRelation, c) && c.GenreCours == 0) {
            // The children's relation of the same resource and occurrence.
            const int32_t occurrence = OccurrenceRelationCourante();
            TTableModele& cours = TableCours();
            cours.Empiler();
            cours.AllerA(r.CoursRelation);
            std::vector<uint32_t> fils;
            ParcourirCoursFils([&] { return fils.push_back(cours.NumeroCourant()), false; }, false);
            cours.Depiler();
            t.Empiler();
            for (uint32_t f : fils)
                if (AllerARelationCoursRessource(f, r.RessourceRelation, occurrence))
                    static_cast<void>(RetirerRelationCours(false));
            t.Depiler();
            if (!t.AllerA(numero))
                return true;
        }
        s.MarquerArticleModifie(2, t.NumeroTable());
        XiSupprimer(t.Handle());
        s.SignalerModificationSession();
        return true;
    });
}

bool RetirerRelationsCoursCourant(bool avecEnfants)
{
    TTableModele& c = TableCours();
    if (!TableRelationCours().Existe() || !c.Existe() || c.NumeroCourant() == 0)
        return false;
    const uint8_t drapeau = avecEnfants ? 1 : 0;
    return ExecuterChangement(RequeteDuCourant(c, CM_RETIRER_RELATIONS_COURS_COURANT, {&drapeau, 1}), [&] {
        ParcourirRelationsDuCours(c.NumeroCourant(),
                                  [&] { return static_cast<void>(RetirerRelationCours(avecEnfants)), false; });
        return true;
    });
}

bool RetirerRessourceDuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines,
                             const TypeDomaineHebdomadaire& semainesTraitement)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe())
        return false;
    std::vector<uint8_t> bloc = BlocCoursRessource(cours, ressource, semaines);
    for (int i = 0; i < 7; ++i)
        bloc[15 + static_cast<std::size_t>(i)] = semainesTraitement.octets[i];
    return ExecuterChangement(Requete(CM_RETIRER_RESSOURCE_DU_COURS, 0, bloc), [&] {
        const std::vector<uint32_t> numeros = RelationsPaire(ressource, cours);
        if (numeros.empty())
            return false;
        t.Empiler();
        const bool ok = t.AllerA(numeros.front()) && RetirerRelationCours(false);
        t.Depiler();
        return ok;
    });
}

bool DupliquerRelationsCours(uint32_t source, uint32_t cible, const TypeDomaineHebdomadaire& semaines,
                             bool sansSallesProtegees)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe())
        return false;
    std::vector<uint8_t> bloc(16, 0);
    PoserI32(bloc.data(), IdentifiantDeReference(SlotCours, source));
    PoserI32(bloc.data() + 4, IdentifiantDeReference(SlotCours, cible));
    for (int i = 0; i < 7; ++i)
        bloc[8 + static_cast<std::size_t>(i)] = semaines.octets[i];
    bloc[15] = sansSallesProtegees ? 1 : 0;
    return ExecuterChangement(Requete(CM_DUPLIQUER_RELATIONS_COURS, 0, bloc), [&] {
        std::vector<uint32_t> restantes;
        ParcourirRelationsDuCours(cible, [&] { return restantes.push_back(t.NumeroCourant()), false; });
        // With the flag, the source's rooms protected against the connected
        // user are not copied.
        std::vector<TypeRelationCours> copies;
        ParcourirRelationsDuCours(source, [&] {
            const TypeRelationCours& r = RelationCoursCourant();
            if (!sansSallesProtegees || !RessourceProtegee(r.RessourceRelation))
                copies.push_back(r);
            return false;
        });
        t.Empiler();
        for (const TypeRelationCours& r : copies) {
            const TypeDomaineHebdomadaire retenues = r.SemainesRelation * semaines;
            if (retenues.EstVide())
                continue;
            auto meme = restantes.end();
            for (auto it = restantes.begin(); it != restantes.end(); ++it) {
                TypeRelationCours autre{};
                if (XiLire(t.Handle(), *it, &autre) && autre.RessourceRelation == r.RessourceRelation) {
                    meme = it;
                    break;
                }
            }
            if (meme != restantes.end()) {
                const uint32_t numero = *meme;
                restantes.erase(meme);
                if (t.AllerA(numero))
                    static_cast<void>(ModifierDomaineRelationCours(retenues));
            } else {
                static_cast<void>(AjouterRessourceAuCours(cible, r.RessourceRelation, retenues));
            }
        }
        for (uint32_t n : restantes)
            if (t.AllerA(n))
                static_cast<void>(RetirerRelationCours(false));
        t.Depiler();
        return true;
    });
}

bool AllerARelationCoursRessource(uint32_t cours, uint32_t ressource, int32_t n)
{
    if (!TableRelationCours().Existe() || n < 1)
        return false;
    const std::vector<uint32_t> numeros = RelationsPaire(ressource, cours);
    return static_cast<std::size_t>(n) <= numeros.size() &&
           TableRelationCours().AllerA(numeros[static_cast<std::size_t>(n - 1)]);
}

int32_t NombreOccurrencesRessourceDansCours(uint32_t ressource, uint32_t cours)
{
    if (!TableRelationCours().Existe())
        return 0;
    return static_cast<int32_t>(RelationsPaire(ressource, cours).size());
}

bool ParcourirRelationsDuCours(uint32_t cours, const std::function<bool()>& routine)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe())
        return false;
    TypeRelationCours cle{};
    cle.CoursRelation = cours;
    return t.Parcourir(IndexCours, 1, &cle, routine);
}

int32_t OccurrenceRelationCourante()
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return 0;
    const TypeRelationCours r = RelationCoursCourant();
    const uint32_t numero = t.NumeroCourant();
    const std::vector<uint32_t> numeros = RelationsPaire(r.RessourceRelation, r.CoursRelation);
    const auto it = std::find(numeros.begin(), numeros.end(), numero);
    return it == numeros.end() ? 0 : static_cast<int32_t>(it - numeros.begin()) + 1;
}

void ChercherCoursVides(bool semainesNonVerrouillees, TypeEnsembleTrie& ensemble)
{
    EnsembleReinitialiser(ensemble);
    TTableModele& cours = TableCours();
    if (!cours.Existe())
        return;
    const TypeDomaineHebdomadaire ouvertes = TypeDomaineHebdomadaire::Tout() - ParametresBase().DomaineVerrouillage;
    std::vector<uint32_t> numeros;
    cours.Empiler();
    for (bool ok = XiPremier(cours.Handle(), 0); ok; ok = XiSuivant(cours.Handle(), 0))
        numeros.push_back(cours.NumeroCourant());
    for (const uint32_t numero : numeros) {
        if (!cours.AllerA(numero))
            continue;
        const TypeCours c = CoursCourant();
        if (c.GenreCours == 0)
            continue;
        const TypeDomaineHebdomadaire semaines =
            c.GenreCours == 1 && c.Mobile != 0 ? PotentielCoursParent() : c.DomainePotentiel;
        TypeDomaineHebdomadaire couvertes;
        ParcourirRelationsDuCours(numero, [&] {
            couvertes = couvertes + RelationCoursCourant().SemainesRelation;
            return false;
        });
        if (semaines != couvertes &&
            (!semainesNonVerrouillees || !((semaines - couvertes) * ouvertes).EstVide()))
            EnsembleAjouter(numero, ensemble);
    }
    cours.Depiler();
}
