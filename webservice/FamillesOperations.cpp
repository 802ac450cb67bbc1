/*
 * Runs the checks, walks, changes and deletions that services share over one table, leaving what
 * is specific to callbacks. CleValide moves the table to the record it accepts, so a callback run
 * straight after it reads or changes that record. Array routines such as Changer and Trier gather
 * bad keys in one composite and raise it once after their loop, whereas VerifierCle raises for its
 * single key at once. The table handle is read afresh through Table(), so an entity can outlive a
 * reopened table.
 */
#include "webservice/FamillesOperations.h"

#include "webservice/Soap.h"

#include <algorithm>

namespace {

// Frees a sorted set on every path.
struct EnsembleLocal {
    TypeEnsembleTrie e;
    EnsembleLocal() { EnsembleInitialiser(e); }
    ~EnsembleLocal() { EnsembleVider(e); }
    EnsembleLocal(const EnsembleLocal&) = delete;
    EnsembleLocal& operator=(const EnsembleLocal&) = delete;
};

// Saves the table's position and restores it on every path.
struct PositionSauvee {
    TypeHandleXi t;
    // The handle is kept in the guard, so the push and the pop act on the same table; a copied
    // guard would pop twice.
    explicit PositionSauvee(TypeHandleXi table) : t(table) { XiEmpiler(t); }
    ~PositionSauvee() { XiDepiler(t); }
    PositionSauvee(const PositionSauvee&) = delete;
    PositionSauvee& operator=(const PositionSauvee&) = delete;
};

} // namespace

EntiteSvcW::EntiteSvcW(TypeHandleXi* table, std::function<bool(uint32_t)> valide,
                       InitialiseurComposite initialiserInvalides)
    : table_(table), valide_(std::move(valide)), initialiserInvalides_(std::move(initialiserInvalides))
{
}

// A null table makes every key invalid without calling the rule.
bool EntiteSvcW::CleValide(uint32_t cle) const { return Table() != nullptr && valide_(cle); }

TypeChaineComposee EntiteSvcW::CompositeInvalides() const
{
    TypeChaineComposee c;
    initialiserInvalides_(c);
    return c;
}

void EntiteSvcW::VerifierCle(uint32_t cle) const
{
    if (CleValide(cle))
        return;
    TypeChaineComposee c = CompositeInvalides();
    AjouterAChaineComposee(IntToStr(cle), c);
    LeverChaineComposee(c);
}

std::vector<uint32_t> EntiteSvcW::Filtrer(const std::vector<uint32_t>& cles, bool valides) const
{
    std::vector<uint32_t> r;
    // Keys 5, 9, 5 with 9 invalid give 5, 5 when valides is true and 9 when it is false.
    for (uint32_t cle : cles)
        if (CleValide(cle) == valides)
            r.push_back(cle);
    return r;
}

std::vector<uint32_t> EntiteSvcW::Enumerer(const std::function<bool()>& retenir, const Candidats& candidats) const
{
    TypeHandleXi t = Table();
    std::vector<uint32_t> numeros;
    if (!t)
        return numeros;
    PositionSauvee position(t);
    // The numbers are gathered in full before retenir runs, so a callback that moves the table
    // cannot upset the walk.
    if (candidats)
        numeros = candidats();
    else {
        numeros.reserve(XiNombre(t));
        for (bool ok = XiPremier(t, 0); ok; ok = XiSuivant(t, 0))
            numeros.push_back(XiNumeroCourant(t));
    }
    // Candidates are then returned as given, without a check that the records exist.
    if (!retenir)
        return numeros;
    std::vector<uint32_t> retenus;
    for (uint32_t n : numeros)
        if (XiAllerA(t, n) && retenir())
            retenus.push_back(n);
    return retenus;
}

uint32_t EntiteSvcW::Compter(const std::function<bool()>& retenir, const Candidats& candidats) const
{
    // The table's own count avoids a walk when nothing filters it.
    if (!retenir && !candidats)
        return Table() ? XiNombre(Table()) : 0;
    return static_cast<uint32_t>(Enumerer(retenir, candidats).size());
}

std::vector<uint32_t> NumerosParIndexSvcW(TypeHandleXi table, int32_t index, const void* debut,
                                          const std::function<bool(const void* enregistrement)>& dans)
{
    std::vector<uint32_t> numeros;
    if (!table)
        return numeros;
    std::vector<uint8_t> tampon(static_cast<size_t>(XiTailleEnregistrement(table)));
    TypeCurseurXi curseur;
    XiOuvrirCurseur(curseur, table, index, debut);
    // Stops at the first record dans refuses, so dans must accept one unbroken stretch of the
    // index; a match further on is not seen.
    while (XiCurseurSuivant(curseur, tampon.data()) && dans(tampon.data()))
        numeros.push_back(curseur.Numero);
    // Equal keys come by number already; a range over several keys does not.
    if (!std::is_sorted(numeros.begin(), numeros.end()))
        std::sort(numeros.begin(), numeros.end());
    return numeros;
}

void EntiteSvcW::Changer(const std::vector<uint32_t>& cles, const std::function<void(uint32_t)>& changer) const
{
    TypeChaineComposee invalides = CompositeInvalides();
    for (uint32_t cle : cles) {
        // If changer throws, the loop ends and the invalid keys gathered so far go unreported.
        if (CleValide(cle))
            changer(cle);
        else
            AjouterAChaineComposee(IntToStr(cle), invalides);
    }
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
}

std::vector<uint32_t> EntiteSvcW::Restreindre(const std::vector<uint32_t>& cles,
                                              const std::function<bool()>& garder) const
{
    std::vector<uint32_t> r;
    TypeChaineComposee invalides = CompositeInvalides();
    for (uint32_t cle : cles) {
        if (!CleValide(cle))
            AjouterAChaineComposee(IntToStr(cle), invalides);
        else if (garder())
            r.push_back(cle);
    }
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
    return r;
}

std::vector<uint32_t> EntiteSvcW::Trier(const std::vector<uint32_t>& cles, int32_t index) const
{
    // Sorting positions and turning them back into numbers gives the index order: keys 7, 3, 7 at
    // positions 2, 5, 2 sort to 2, 2, 5 and come back as 7, 7, 3.
    std::vector<uint32_t> positions;
    positions.reserve(cles.size());
    TypeChaineComposee invalides = CompositeInvalides();
    for (uint32_t cle : cles) {
        if (CleValide(cle))
            positions.push_back(XiPositionDeNumero(Table(), cle, index));
        else
            AjouterAChaineComposee(IntToStr(cle), invalides);
    }
    if (invalides.Nombre > 0)
        LeverChaineComposee(invalides);
    std::sort(positions.begin(), positions.end());
    std::vector<uint32_t> r;
    r.reserve(positions.size());
    for (uint32_t p : positions)
        r.push_back(XiNumeroALaPosition(Table(), p, index));
    return r;
}

void EntiteSvcW::Modifier(uint32_t cle, const std::function<bool()>& inchange, const std::function<bool()>& modifier,
                          std::string_view cleEchec) const
{
    VerifierCle(cle);
    // Without an inchange callback the change is always attempted.
    if (inchange && inchange())
        return;
    if (!modifier())
        LeverRefusModeleSvcW(cleEchec, {cle});
}

void EntiteSvcW::Supprimer(const std::vector<uint32_t>& cles, bool validerAvant,
                           const std::function<void(TypeEnsembleTrie&)>& supprimer,
                           const InitialiseurComposite& initialiserNonSupprimables) const
{
    if (validerAvant) {
        TypeChaineComposee invalides = CompositeInvalides();
        for (uint32_t cle : cles)
            if (!CleValide(cle))
                AjouterAChaineComposee(IntToStr(cle), invalides);
        if (invalides.Nombre > 0)
            LeverChaineComposee(invalides);
    }
    EnsembleLocal ensemble;
    for (uint32_t cle : cles)
        EnsembleAjouter(cle, ensemble.e);
    if (ensemble.e.Nombre == 0)
        return;
    supprimer(ensemble.e);
    if (ensemble.e.Nombre == 0)
        return;
    TypeChaineComposee restes;
    initialiserNonSupprimables(restes);
    // The set is indexed from 1, hence the inclusive bound.
    for (int32_t i = 1; i <= ensemble.e.Nombre; ++i)
        AjouterAChaineComposee(IntToStr(ensemble.e[i]), restes);
    LeverChaineComposee(restes);
}

uint32_t EntiteSvcW::ChercherExact(int32_t index, std::string_view cleIntrouvable,
                                   std::initializer_list<FormatArg> textes) const
{
    TypeHandleXi t = Table();
    if (t) {
        XiChercher(t, index);
        // XiStatut reports on the search just made, so no other table call may come between them.
        // A null table ends in the same refusal as a missing key.
        if (XiStatut() == 1)
            return XiNumeroCourant(t);
    }
    LeverErreurCleSvcW(cleIntrouvable, textes);
}

void RelierArticles(const EntiteSvcW& entite1, uint32_t cle1, const EntiteSvcW& entite2, uint32_t cle2,
                    const std::function<bool()>& relier, std::string_view cleEchec)
{
    // Keys are checked in order, so if both are bad only the first is reported. When both entities
    // share a table, it is the second article that is current once relier runs.
    entite1.VerifierCle(cle1);
    entite2.VerifierCle(cle2);
    if (!relier())
        LeverRefusModeleSvcW(cleEchec, {cle1, cle2});
}
