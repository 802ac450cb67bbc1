/*
 * Holds the process-wide registry of resource strings and the optional look-up that translates
 * them. LoadResString asks the installed look-up, or answers the built-in text when there is none
 * or one is already running. The registry serves searches by identifier or name and fills itself
 * with the runtime's own strings on first use. One mutex guards both registry and look-up, but it
 * is released before the look-up is called.
 */
#include "runtime/ChainesRessources.h"

#include "runtime/SysUtils.h"

#include <atomic>
#include <mutex>

const TChaineRessource SReadError{"RTLConsts_SReadError", 65535, "Erreur de lecture du flux"};
// Split after \xE9 because the 'c' that follows is a hexadecimal digit and would extend the
// escape.
const TChaineRessource SWriteError{"RTLConsts_SWriteError", 65534, "Erreur d'\xE9" "criture dans le flux"};
const TChaineRessource SClasseInconnueFlux{"Serialisation_SClasseInconnueFlux", 65533,
                                           "Classe inconnue dans le flux : \"%s\""};
const TChaineRessource SClasseInattendueFlux{"Serialisation_SClasseInattendueFlux", 65532,
                                             "Objet de la classe %s inattendu dans le flux"};
const TChaineRessource RS_ErreurChaineEnDuree_S{"FormateurDuree_RS_ErreurChaineEnDuree_S", 65531,
                                                "Impossible de convertir en dur\xE9" "e la cha\xEE" "ne \"%s\"."};

namespace {

struct Etat {
    std::mutex verrou;
    TCrochetChainesRessources crochet;
    std::vector<TChaineRessource> tables;
    bool initialise = false;
};

Etat& etat()
{
    // Built on the first call, so code running during static initialisation in other units can
    // already register tables.
    static Etat e;
    return e;
}

// Process-wide, as the look-up of the localisation layer may itself load
// resource strings while it builds its dictionary.
std::atomic<bool> enCours{false};

void initialiser(Etat& e)
{
    // The caller must hold verrou. Every registry function calls this first, which places the
    // runtime's own strings ahead of any added table.
    if (e.initialise)
        return;
    e.initialise = true;
    e.tables = {SReadError, SWriteError, SClasseInconnueFlux, SClasseInattendueFlux, RS_ErreurChaineEnDuree_S};
}

} // namespace

std::string LoadResString(const TChaineRessource& chaine)
{
    TCrochetChainesRessources crochet;
    {
        std::lock_guard lock(etat().verrou);
        // Works on a copy so that the look-up runs without the lock; it may call LoadResString
        // again, and locking this non-recursive mutex twice on one thread is not allowed.
        crochet = etat().crochet;
    }
    if (!crochet)
        return std::string(chaine.Texte);
    bool attendu = false;
    // Only the call that turns enCours from false to true goes on to the look-up.
    if (!enCours.compare_exchange_strong(attendu, true))
        return std::string(chaine.Texte); // re-entry: the built-in text
    // Clears the flag even when the look-up throws. It is declared after the early return, so a
    // call that was turned away cannot clear the flag of the one still running.
    struct Fin {
        ~Fin() { enCours = false; }
    } fin;
    return crochet(chaine);
}

TCrochetChainesRessources InstallerCrochetChainesRessources(TCrochetChainesRessources crochet)
{
    std::lock_guard lock(etat().verrou);
    std::swap(etat().crochet, crochet);
    return crochet;
}

void EnregistrerTableChainesRessources(std::span<const TChaineRessource> table)
{
    std::lock_guard lock(etat().verrou);
    initialiser(etat());
    // Each entry is checked against those already added, including earlier ones of the same table.
    // When a duplicate raises, the entries before it stay registered. Only views of the names and
    // texts are stored, so their characters must outlive the registry.
    for (const auto& c : table) {
        for (const auto& d : etat().tables)
            if (d.Identifiant == c.Identifiant || d.Nom == c.Nom)
                throw EConvertError(Format("Cha\xEE" "ne de ressource en double : %s (%d)",
                                           {std::string(c.Nom), c.Identifiant}));
        etat().tables.push_back(c);
    }
}

std::vector<TChaineRessource> TableChainesRessources()
{
    std::lock_guard lock(etat().verrou);
    initialiser(etat());
    // Returns a copy, which the caller can walk without the lock while other tables are being
    // added.
    return etat().tables;
}

std::optional<TChaineRessource> ChaineRessourceParIdentifiant(int32_t identifiant)
{
    std::lock_guard lock(etat().verrou);
    initialiser(etat());
    for (const auto& c : etat().tables)
        if (c.Identifiant == identifiant)
            return c;
    return std::nullopt;
}

std::optional<TChaineRessource> ChaineRessourceParNom(std::string_view nom)
{
    std::lock_guard lock(etat().verrou);
    initialiser(etat());
    for (const auto& c : etat().tables)
        if (c.Nom == nom)
            return c;
    return std::nullopt;
}

TRemplacementChaineRessource::TRemplacementChaineRessource(const TChaineRessource& chaine, std::string texte)
{
    std::lock_guard lock(etat().verrou);
    precedent_ = etat().crochet;
    // Other strings go straight to the previous look-up, not through LoadResString, whose re-entry
    // guard would answer the built-in text. Nested replacements thus form a chain, the newest
    // asked first.
    etat().crochet = [nom = chaine.Nom, texte = std::move(texte), precedent = precedent_](const TChaineRessource& c) {
        if (c.Nom == nom)
            return texte;
        return precedent ? precedent(c) : std::string(c.Texte);
    };
}

TRemplacementChaineRessource::~TRemplacementChaineRessource()
{
    // Puts back the look-up found at construction, so nested replacements must be destroyed in
    // reverse order; otherwise a finished one would be reinstalled.
    InstallerCrochetChainesRessources(std::move(precedent_));
}
