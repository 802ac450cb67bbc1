/*
 * Reads, checks and writes the files of a network base. A pass binds a stream to the file object
 * (its disk file or an image in memory), picks a format class from the registered list, builds a
 * formatter on that stream and lets the data objects read or write themselves through it. Reading
 * chooses the format from the first two bytes, writing from the file object. InitialiserNetFichier
 * must run before the first pass, since without registered classes no format is found. A pass on
 * an image puts the file's own stream aside and binds it again afterwards, even after an
 * exception.
 */
#include "dataclient/NetFichier.h"

#include "dataclient/CommandeModification.h"
#include "dataclient/NetBase.h"
#include "messaging/Interlocuteur.h"
#include "messaging/OrdreReseau.h"
#include "runtime/Octets.h"
#include "runtime/SysUtils.h"
#include "runtime/TracerModule.h"
#include "runtime/Version.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

QZ_DEFINIR_CLASSE_ABSTRAITE(TNetFormatter, TBinaryFormatter)
QZ_DEFINIR_CLASSE_ABSTRAITE(TNetFichier, TObjetEvent)
QZ_DEFINIR_CLASSE_ABSTRAITE(TNetFichierParametres, TNetFichier)
QZ_DEFINIR_CLASSE_ABSTRAITE(TNetControleBase, TNetFichierParametres)

namespace {

// The ids stay 0 until InitialiserNetFichier allocates them; AvantLireFichier at 0 is its sign
// that this is still to do.
TypeEventsNetFichier gEv;
// The descriptors are not owned. Their order is a priority: both choosing functions return the
// first class that accepts.
std::vector<const TClasseNetFormatter*> gClasses;

TErreurPossedee sousContexte(TErreur* e, const std::string& contexte)
{
    TErreur* res = nullptr;
    TErreur::Rattacher(e, res, contexte);
    return TErreurPossedee(res);
}

// passeLecture also passes successes through here and returns the result as it is, so a null error
// has to come out null.
TErreurPossedee sousContexte(TErreurPossedee e, const std::string& contexte)
{
    TErreur* res = nullptr;
    e.Rattacher(res, contexte);
    return TErreurPossedee(res);
}

// ---------------------------------------------------------------------------
// Old format: the first data object alone.

class TNetOldXiFormatter : public TNetFormatter {
public:
    using TNetFormatter::TNetFormatter;
    // Consumes no byte: the data object starts where the formatter does. Resetting the counter
    // lets TesterDonnee accept one object again.
    TErreurPossedee LireEnteteFichier() override
    {
        compteur_ = 0;
        return nullptr;
    }
    // The counter is compared before it grows: the first call sees 0 and answers true, the second
    // sees 1 and answers false, so lireDonnees makes one turn.
    bool TesterDonnee() override { return compteur_++ == 0; }
    // A file without data objects gives a null donnee and a success; exceptions from the object go
    // up to lireDonnees.
    TErreurPossedee LireDonnee(TCustomNetDonnee*& donnee) override
    {
        donnee = Fichier().Donnee(0);
        if (donnee)
            donnee->Lire(*this);
        return nullptr;
    }
    TErreurPossedee EcrireDonnee(TCustomNetDonnee& donnee) override
    {
        donnee.Ecrire(*this);
        return nullptr;
    }

private:
    int32_t compteur_ = 0;
};

// ---------------------------------------------------------------------------
// Base file format.

class TNetDatabaseFormatter : public TNetFormatter {
public:
    using TNetFormatter::TNetFormatter;

    // Reads the fixed-size header, then the parameters if the file has that type. The magic is not
    // compared here because ChoisirClasseLecture has already matched it.
    TErreurPossedee LireEnteteFichier() override
    {
        uint8_t entete[TailleEnteteFichierBase];
        if (LireBrut(entete, TailleEnteteFichierBase) != TailleEnteteFichierBase)
            return TErreurPossedee(
                new TErreur(Format("LireEnteteFichier %s : Erreur chargement", {Fichier().NomFichier()})));
        // The version lies behind four bytes, where EcrireEnteteFichier puts the two magic bytes,
        // a 1 and a 0.
        const TypeVersion version =
            VersionDepuisOctets(std::string_view(reinterpret_cast<const char*>(entete + 4), TailleTypeVersion));
        // The base takes the file's version and resets its tables before any data object is read.
        // A header cut short returns earlier, so the tables then keep their content.
        if (TNetBase* base = Fichier().Base()) {
            base->ChangerVersion(version);
            base->ReinitialiserTables();
        }
        if (auto* p = dynamic_cast<TNetFichierParametres*>(&Fichier()))
            return p->LireParametres(*this, 0x7FFFFFFF);
        return nullptr;
    }

    // A match consumes the tag, leaving the stream at the object's name for LireDonnee; a mismatch
    // leaves the position unchanged, so TesterCommande can try the same bytes.
    bool TesterDonnee() override { return testerEtiquette("DATA"); }
    bool TesterCommande() override { return testerEtiquette("CMD"); }

    // Reads the name and class that follow the tag, finds the object by name in the base, not in
    // the file's own list, and lets it read itself. Exceptions become an error carrying the name,
    // which is empty if the name itself could not be read.
    TErreurPossedee LireDonnee(TCustomNetDonnee*& donnee) override
    {
        donnee = nullptr;
        std::string nom, classe;
        try {
            // An incomplete read counts as a failure too. The throw lands in the catch below, so
            // both cases give the same error.
            if (LireChaine(nom) < 0 || LireChaine(classe) < 0 || GetLectureIncomplete())
                throw EReadError("Erreur de lecture du flux");
            nomTable_ = nom;
            nomClasse_ = classe;
            TCustomNetDonnee* d = Fichier().Base() ? Fichier().Base()->DonneeParNom(nom) : nullptr;
            if (!d || d->Nom() != nom) // the name must match with its case
                return TErreurPossedee(new TErreur(Format("LireDonnee %s : Erreur chargement", {nom})));
            donnee = d;
            d->Lire(*this);
        } catch (const Exception&) {
            return TErreurPossedee(new TErreur(Format("LireDonnee %s : Erreur chargement", {nom})));
        }
        return nullptr;
    }

    // Unlike LireDonnee, this throws on an unexpected object; lireCommandes turns the exception
    // into a read error. The caller's pointer already owns the rejected object and frees it.
    TErreurPossedee LireCommande(std::unique_ptr<TOrdreReseau>& commande) override
    {
        commande = LireOrdreRecevable(*this, TFSModeRequete::Instance());
        if (!commande || !dynamic_cast<TCommandeModification*>(commande.get()))
            throw EReadError("Commande de modification attendue");
        return nullptr;
    }

    TErreurPossedee EcrireEnteteFichier() override
    {
        // Starting from zeroes gives the bytes not set below a fixed value.
        uint8_t entete[TailleEnteteFichierBase] = {};
        entete[0] = MagicFichierBase & 0xFF;
        entete[1] = MagicFichierBase >> 8;
        entete[2] = 1;
        const std::string version =
            VersionEnOctets(Fichier().Base() ? Fichier().Base()->EnteteFichier() : TypeVersion{});
        // The smaller size is copied, so a short version string is not read past its end and a
        // long one does not overrun the header.
        std::memcpy(entete + 4, version.data(), std::min<size_t>(version.size(), TailleTypeVersion));
        EcrireBrut(entete, TailleEnteteFichierBase);
        if (auto* p = dynamic_cast<TNetFichierParametres*>(&Fichier()))
            return p->EcrireParametres(*this, 0x7FFFFFFF);
        return nullptr;
    }

    // Writes tag, name, class and content in the order in which TesterDonnee and LireDonnee
    // consume them; changing one side means changing the other.
    TErreurPossedee EcrireDonnee(TCustomNetDonnee& donnee) override
    {
        try {
            EcrireChaine("DATA");
            EcrireChaine(donnee.Nom());
            EcrireChaine(donnee.ClassName());
            donnee.Ecrire(*this);
        } catch (const Exception&) {
            return TErreurPossedee(new TErreur(Format("EcrireDonnee %s : Erreur \xE9" "criture", {donnee.Nom()})));
        }
        return nullptr;
    }

    // Appends at the end of the stream, so commands stay behind the data objects; reading stops
    // looking for data at the first command. Exceptions pass to the caller.
    TErreurPossedee EcrireCommande(TOrdreReseau& commande) override
    {
        SetPosition(GetTaille());
        EcrireChaine("CMD");
        EcrireObjet(&commande, TFSModeRequete::Instance());
        return nullptr;
    }

private:
    // A tag is a four-byte length followed by its characters. When the next tag is "CMD" and
    // "DATA" is asked for, the length 3 differs from 4, the position goes back, and the test for
    // "CMD" can then read the same 7 bytes.
    bool testerEtiquette(const char* etiquette)
    {
        const int64_t position = GetPosition();
        int32_t longueur = 0;
        const int64_t reste = GetTaille() - position;
        // The order of the tests matters: at the end of the file reste is 0 and nothing is read,
        // and the length must equal the tag's before it sizes the buffer, so a damaged length
        // cannot cause a huge allocation.
        bool ok = reste >= 4 && LireInteger(longueur) == 4 && longueur == static_cast<int32_t>(std::strlen(etiquette)) &&
                  longueur <= reste - 4;
        if (ok) {
            std::string lu(static_cast<size_t>(longueur), '\0');
            ok = LireBrut(lu.data(), longueur) == longueur && lu == etiquette;
        }
        if (!ok)
            SetPosition(position);
        return ok;
    }

    std::string nomTable_;
    std::string nomClasse_;
};

bool estControle(TNetFichier& f) { return dynamic_cast<TNetControleBase*>(&f) != nullptr; }

} // namespace

// Recognised on reading by 0xFFFF in the first two bytes. For writing it accepts any file that is
// not a control base, whatever the extension; as InitialiserNetFichier registers it first, it
// comes before the base format there.
const TClasseNetFormatter ClasseNetOldXiFormatter{
    "TNetOldXiFormatter", [](uint16_t entete, const std::string&) { return entete == 0xFFFF; },
    [](TNetFichier& f) { return !estControle(f); },
    [](TNetFichier& f) -> std::unique_ptr<TNetFormatter> { return std::make_unique<TNetOldXiFormatter>(f); }};

// Reading looks only at the magic and writing only at the extension, so a file with another
// extension can still be read in this format.
const TClasseNetFormatter ClasseNetDatabaseFormatter{
    "TNetDatabaseFormatter", [](uint16_t entete, const std::string&) { return entete == MagicFichierBase; },
    [](TNetFichier& f) { return SameText(f.Extension(), ".RYN"); },
    [](TNetFichier& f) -> std::unique_ptr<TNetFormatter> { return std::make_unique<TNetDatabaseFormatter>(f); }};

// ---------------------------------------------------------------------------

TNetFormatter::TNetFormatter(TNetFichier& fichier) : TBinaryFormatter(fichier.Flux(), false), fichier_(&fichier) {}

// Null and already registered classes are ignored, so repeated initialisation adds nothing. Only
// the pointer is kept: the descriptor must outlive the list.
void TGestionnaireListeClasses::Enregistrer(const TClasseNetFormatter* classe)
{
    if (classe && std::find(gClasses.begin(), gClasses.end(), classe) == gClasses.end())
        gClasses.push_back(classe);
}

int32_t TGestionnaireListeClasses::Nombre() { return static_cast<int32_t>(gClasses.size()); }

const TClasseNetFormatter* TGestionnaireListeClasses::Classe(int32_t i)
{
    return i >= 0 && i < Nombre() ? gClasses[static_cast<size_t>(i)] : nullptr;
}

// Afterwards every pass fails for want of a format until classes are registered again; calling
// InitialiserNetFichier does that.
void TGestionnaireListeClasses::Vider() { gClasses.clear(); }

// Looks at the first two bytes and puts the position back, so the formatter built next is not
// disturbed. With no stream or fewer than two bytes the mark stays 0, which the old format
// refuses. Null means that no class accepts the file.
const TClasseNetFormatter* ChoisirClasseLecture(TNetFichier& fichier)
{
    uint16_t entete = 0;
    if (Stream* s = fichier.Flux(); s && s->Size() > 1) {
        const int64_t position = s->Position();
        uint8_t o[2] = {};
        s->SetPosition(0);
        s->Read(o, 2);
        s->SetPosition(position);
        entete = LireU16(o);
    }
    for (const TClasseNetFormatter* c : gClasses)
        if (c->AccepteFichier(entete, fichier.Extension()))
            return c;
    return nullptr;
}

// Reads nothing from the stream, which is new at this point of a write pass; the choice rests on
// the file object alone.
const TClasseNetFormatter* ChoisirClasseEcriture(TNetFichier& fichier)
{
    for (const TClasseNetFormatter* c : gClasses)
        if (c->AccepteEcriture(fichier))
            return c;
    return nullptr;
}

const TypeEventsNetFichier& EventsNetFichier() { return gEv; }

// May be called again: the ids are allocated once, so subscriptions keep their meaning, while the
// registration stands outside the test and refills a list emptied by Vider.
void InitialiserNetFichier()
{
    if (gEv.AvantLireFichier == 0) {
        TracerModule("Initialisation du module NetFichier.");
        for (TypeEventId* id : {&gEv.AvantLireFichier, &gEv.ApresLireFichier, &gEv.AvantEcrireFichier,
                                &gEv.ApresEcrireFichier, &gEv.AvantVerifierFichier, &gEv.ApresVerifierFichier})
            *id = TObjetAbonnant::NouvelEventId();
    }
    TGestionnaireListeClasses::Enregistrer(&ClasseNetOldXiFormatter);
    TGestionnaireListeClasses::Enregistrer(&ClasseNetDatabaseFormatter);
}

bool& BaseLue()
{
    static bool lue = false;
    return lue;
}

// ---------------------------------------------------------------------------
// TNetFichier

TNetFichier::TNetFichier(TNetBase* base, std::string extension) : base_(base), extension_(std::move(extension)) {}

// The data objects are not deleted, but each must drop its pointer to this file before it dies.
TNetFichier::~TNetFichier()
{
    for (TCustomNetDonnee* d : donnees_)
        d->DetacherFichier();
    Fermer();
}

// A name already set follows the new extension: "base.tmp" becomes "base.RYN" for ".RYN". An empty
// name stays empty.
void TNetFichier::DefinirExtension(const std::string& extension)
{
    extension_ = extension;
    if (!nom_.empty())
        nom_ = std::filesystem::path(nom_).replace_extension(extension_).string();
}

// The stored name takes extension_ in both cases. With extension_ ".RYN", "plan.dat" is stored as
// "plan.RYN"; with prendreExtension it stays "plan.dat" and extension_ becomes ".dat". An empty
// name changes nothing.
void TNetFichier::DefinirNomFichier(const std::string& nom, bool prendreExtension)
{
    if (nom.empty())
        return;
    const std::filesystem::path p(nom);
    if (prendreExtension && p.has_extension())
        extension_ = p.extension().string();
    nom_ = std::filesystem::path(nom).replace_extension(extension_).string();
}

// Returns the new count, which is the object's position counted from 1, or 0 when the object or
// its name is already there. The file does not own the object, and d must not be null.
int32_t TNetFichier::AjouterDonnee(TCustomNetDonnee* d)
{
    for (TCustomNetDonnee* x : donnees_)
        if (x == d || SameText(x->Nom(), d->Nom()))
            return 0;
    donnees_.push_back(d);
    return NombreDonnees();
}

void TNetFichier::RetirerDonnee(TCustomNetDonnee* d)
{
    donnees_.erase(std::remove(donnees_.begin(), donnees_.end(), d), donnees_.end());
}

// Counts from 0, unlike the result of AjouterDonnee; an index out of range gives null.
TCustomNetDonnee* TNetFichier::Donnee(int32_t i) const
{
    return i >= 0 && i < NombreDonnees() ? donnees_[static_cast<size_t>(i)] : nullptr;
}

// Stays in force after a write pass, as ecrirePasse does not switch it off; DesactiverEnvoiPartiel
// must be called.
void TNetFichier::ActiverEnvoiPartiel()
{
    for (TCustomNetDonnee* d : donnees_)
        d->SetEnvoiPartiel(true);
}

void TNetFichier::DesactiverEnvoiPartiel()
{
    for (TCustomNetDonnee* d : donnees_)
        d->SetEnvoiPartiel(false);
}

// The error code form keeps file system errors from throwing: they answer false, as does a
// directory of that name.
bool TNetFichier::Existe() const
{
    std::error_code ec;
    return !nom_.empty() && std::filesystem::is_regular_file(nom_, ec);
}

// A file that is absent or has no name counts as deleted.
bool TNetFichier::Supprimer()
{
    if (!Existe())
        return true;
    std::error_code ec;
    return std::filesystem::remove(nom_, ec) && !ec;
}

// A null possede means a borrowed stream, which the caller must keep alive while it is bound. Any
// stream owned until now is destroyed here, so passes save it with delier first.
void TNetFichier::lier(Liaison l)
{
    possede_ = std::move(l.possede);
    flux_ = l.flux;
}

// Hands over the stream with its ownership and leaves the file unbound. The pointer in flux stays
// valid, because moving possede does not move the stream itself.
TNetFichier::Liaison TNetFichier::delier()
{
    Liaison l{std::move(possede_), flux_};
    possede_.reset();
    flux_ = nullptr;
    return l;
}

// Destroys an owned stream; a borrowed one is only forgotten.
void TNetFichier::Fermer()
{
    possede_.reset();
    flux_ = nullptr;
}

// A stream already bound is kept whatever mode is asked, so this cannot turn a read-only file into
// a writable one. Mode 1 opens for reading and writing with exclusive access, other modes for
// reading while others may not write. With reessayer there are three attempts with 20 ms between
// them, so at most 40 ms of waiting.
TErreurPossedee TNetFichier::Ouvrir(int32_t mode, bool reessayer)
{
    if (flux_)
        return nullptr;
    if (!Existe())
        return TErreurPossedee(new TErreur(Format("Le fichier %s n'existe pas", {nom_})));
    const uint16_t acces = mode == 1 ? (fmOpenReadWrite | fmShareExclusive) : (fmOpenRead | fmShareDenyWrite);
    const int essais = reessayer ? 3 : 1;
    for (int i = 0; i < essais; ++i) {
        try {
            auto f = std::make_unique<FileStream>(nom_, acces);
            flux_ = f.get();
            possede_ = std::move(f);
            return nullptr;
        } catch (const Exception&) {
            if (i + 1 < essais)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return TErreurPossedee(new TErreur(Format("Impossible d'ouvrir le fichier %s", {nom_})));
}

// For a closed file the size comes from the disk, and an error such as a missing file gives 0, the
// same as an empty file.
int64_t TNetFichier::Taille()
{
    if (flux_)
        return flux_->Size();
    std::error_code ec;
    const auto n = std::filesystem::file_size(nom_, ec);
    return ec ? 0 : static_cast<int64_t>(n);
}

// Copies the raw bytes of the whole file, without any format. When the file cannot be opened,
// nothing at all is written to f.
void TNetFichier::EcrireContenu(IFormatter& f)
{
    const bool ouvert = FichierOuvert();
    if (!ouvert) {
        if (Ouvrir(0, true).Echec())
            return;
    }
    flux_->SetPosition(0);
    f.EcrireStream(*flux_);
    if (!ouvert)
        Fermer();
}

// This step and the five after it only notify the subscribers and succeed. An error from a
// before-step ends the pass before a format is chosen; an after-step runs only when everything
// before it succeeded.
TErreurPossedee TNetFichier::TraiterAvantLire()
{
    Notifier(gEv.AvantLireFichier, this);
    return nullptr;
}
TErreurPossedee TNetFichier::TraiterApresLire()
{
    Notifier(gEv.ApresLireFichier, this);
    return nullptr;
}
TErreurPossedee TNetFichier::TraiterAvantEcrire()
{
    Notifier(gEv.AvantEcrireFichier, this);
    return nullptr;
}
TErreurPossedee TNetFichier::TraiterApresEcrire()
{
    Notifier(gEv.ApresEcrireFichier, this);
    return nullptr;
}
TErreurPossedee TNetFichier::TraiterAvantVerifier()
{
    Notifier(gEv.AvantVerifierFichier, this);
    return nullptr;
}
TErreurPossedee TNetFichier::TraiterApresVerifier()
{
    Notifier(gEv.ApresVerifierFichier, this);
    return nullptr;
}

// Goes on until the next tag is not a data tag. The first error ends it, and objects read before
// that keep their new content.
TErreurPossedee TNetFichier::lireDonnees(TNetFormatter& f)
{
    try {
        while (f.TesterDonnee()) {
            TCustomNetDonnee* d = nullptr;
            if (TErreurPossedee e = f.LireDonnee(d); e.Echec())
                return e;
        }
    } catch (const Exception&) {
        return TErreurPossedee(new TErreur(Format("%s : Erreur de lecture", {nom_})));
    }
    return nullptr;
}

// Runs after all data objects are read, because each command is applied at once to what is in
// memory, in file order. An error leaves the earlier commands applied.
TErreurPossedee TNetFichier::lireCommandes(TNetFormatter& f)
{
    try {
        while (f.TesterCommande()) {
            std::unique_ptr<TOrdreReseau> commande;
            if (TErreurPossedee e = f.LireCommande(commande); e.Echec())
                return e;
            // Run in place; its own result stays in the command and goes with it.
            commande->ExecuterSelonComportement(TComportementLocal::Instance());
        }
    } catch (const Exception&) {
        return TErreurPossedee(new TErreur(Format("%s : Erreur de lecture", {nom_})));
    }
    return nullptr;
}

TErreurPossedee TNetFichier::ecrireDonnees(TNetFormatter& f)
{
    try {
        for (TCustomNetDonnee* d : donnees_)
            if (TErreurPossedee e = f.EcrireDonnee(*d); e.Echec())
                return e;
    } catch (const Exception&) {
        return TErreurPossedee(new TErreur(Format("%s : Erreur d'\xE9" "criture", {nom_})));
    }
    return nullptr;
}

TErreurPossedee TNetFichier::verifierDonnees(TNetFormatter& f)
{
    try {
        for (TCustomNetDonnee* d : donnees_)
            if (TErreurPossedee e = d->VerifierFichier(f); e.Echec())
                return e;
    } catch (const Exception&) {
        return TErreurPossedee(new TErreur(Format("%s : Erreur d'\xE9" "criture", {nom_})));
    }
    return nullptr;
}

// Needs a bound stream. Each step runs only if the one before it succeeded: header, data,
// commands, then the after-step; a verification replaces the first three by the objects' own
// checks. The unknown format error already names its method, so it is not put under the context.
TErreurPossedee TNetFichier::passeLecture(bool verification)
{
    const std::string contexte =
        verification ? "TNetFichier.Verifier : Erreur de lecture" : "TNetFichier.Lire : Erreur de lecture";
    TErreurPossedee e = verification ? TraiterAvantVerifier() : TraiterAvantLire();
    if (e.Echec())
        return sousContexte(std::move(e), contexte);
    const TClasseNetFormatter* classe = ChoisirClasseLecture(*this);
    if (!classe)
        return TErreurPossedee(new TErreur(verification ? "TNetFichier.Verifier : Format de fichier inconnu"
                                                        : "TNetFichier.Lire : Format de fichier inconnu"));
    // The formatter takes the stream bound at this moment, so the binding must not change while it
    // lives. It is destroyed on return, before the callers' guards put the former stream back.
    std::unique_ptr<TNetFormatter> f = classe->Creer(*this);
    if (verification) {
        e = verifierDonnees(*f); // no check of its own at file level
        if (e.Reussite())
            e = TraiterApresVerifier();
    } else {
        e = f->LireEnteteFichier();
        if (e.Reussite())
            e = lireDonnees(*f);
        if (e.Reussite())
            e = lireCommandes(*f);
        if (e.Reussite())
            e = TraiterApresLire();
    }
    return sousContexte(std::move(e), contexte);
}

// With a source, reads the file image it holds; an empty image is a success that changes nothing.
// Without one, reads the disk file. There signaler only decides whether a failed opening is
// reported or passes for a success; errors of the pass itself are always returned.
TErreurPossedee TNetFichier::Lire(IFormatter* source, bool signaler)
{
    if (source) {
        // A file the formatter holds in memory is read where it lies; any
        // other is copied out first.
        std::span<const uint8_t> enPlace;
        bool lu = false;
        MemoryStream copie;
        try {
            lu = source->LireStreamEnPlace(enPlace);
            if (!lu)
                source->LireStream(copie);
        } catch (const Exception& e) {
            return sousContexte(new TErreur(e.message()), "TNetFichier.Lire : Erreur de lecture");
        }
        if (lu) {
            if (enPlace.empty())
                return nullptr;
            ByteViewStream image(enPlace.data(), static_cast<int64_t>(enPlace.size()));
            return LireImage(image);
        }
        if (copie.Size() == 0)
            return nullptr;
        copie.SetPosition(0);
        return LireImage(copie);
    }
    // A file that was already open is read from its start and stays open; one opened here is
    // closed again.
    const bool ouvert = FichierOuvert();
    if (!ouvert) {
        if (TErreurPossedee e = Ouvrir(0, true); e.Echec()) {
            if (signaler)
                return sousContexte(std::move(e), "TNetFichier.Lire : Erreur de lecture");
            return nullptr;
        }
    } else {
        flux_->SetPosition(0);
    }
    // A destructor does the closing because the notifications and the header read can throw out of
    // passeLecture.
    struct Fermeture {
        TNetFichier& f;
        bool garder;
        ~Fermeture()
        {
            if (!garder)
                f.Fermer();
        }
    } fermeture{*this, ouvert};
    return passeLecture(false);
}

// Reads from a borrowed stream in place of the file's own, which stays open and unmoved in mise if
// there was one.
TErreurPossedee TNetFichier::LireImage(Stream& image)
{
    image.SetPosition(0);
    Liaison mise = delier();
    lier({nullptr, &image});
    // Declared after mise, so it runs while mise still exists. It unbinds the image without
    // destroying it, as the image belongs to the caller.
    struct Remise {
        TNetFichier& f;
        Liaison& l;
        ~Remise()
        {
            f.delier();
            f.lier(std::move(l));
        }
    } remise{*this, mise};
    return passeLecture(false);
}

// An empty image, or a disk file that cannot be opened, gives a success: there is nothing to
// compare with memory.
TErreurPossedee TNetFichier::Verifier(IFormatter* source)
{
    if (source) {
        MemoryStream image;
        try {
            source->LireStream(image);
        } catch (const Exception& e) {
            return sousContexte(new TErreur(e.message()), "TNetFichier.Verifier : Erreur de lecture");
        }
        if (image.Size() == 0)
            return nullptr;
        image.SetPosition(0);
        Liaison mise = delier();
        lier({nullptr, &image});
        struct Remise {
            TNetFichier& f;
            Liaison& l;
            ~Remise()
            {
                f.delier();
                f.lier(std::move(l));
            }
        } remise{*this, mise};
        return passeLecture(true);
    }
    if (Ouvrir(0, true).Echec())
        return nullptr;
    struct Fermeture {
        TNetFichier& f;
        ~Fermeture() { f.Fermer(); }
    } fermeture{*this};
    return passeLecture(true);
}

// The caller must look at the error, since the destination receives an image whether or not it is
// complete.
TErreurPossedee TNetFichier::Ecrire(IFormatter* destination)
{
    if (destination) {
        MemoryStream image;
        TErreurPossedee e = EcrireImage(image);
        // Also after a failure: the partial image goes into the destination.
        image.SetPosition(0);
        destination->EcrireStream(image);
        return e;
    }
    return ecrirePasse(nullptr);
}

TErreurPossedee TNetFichier::EcrireImage(MemoryStream& image)
{
    return ecrirePasse(&image);
}

// Common to disk and image writing. The former binding waits in mise and every failing exit binds
// it again. With an image the file on disk is not touched; without one, the pass writes to a
// replacement that Commit puts in place.
TErreurPossedee TNetFichier::ecrirePasse(MemoryStream* image)
{
    const std::string contexte = "TNetFichier.Ecrire : Erreur sur \xE9" "criture";
    // Noted before delier, which clears the binding it is taken from.
    const bool ouvert = FichierOuvert();
    Liaison mise = delier();
    ReplacementFileStream* remplacement = nullptr;
    if (image) {
        lier({nullptr, image});
    } else {
        // The file is made anew beside the old one, which stays until the
        // whole pass has succeeded.
        if (nom_.empty()) {
            lier(std::move(mise));
            // The message shows the extension because there is no name to show.
            return sousContexte(new TErreur(Format("Impossible de cr\xE9" "er le fichier %s", {extension_})), contexte);
        }
        try {
            auto f = std::make_unique<ReplacementFileStream>(nom_);
            // Ownership moves into the binding on the next line; this pointer is kept for Commit
            // and is valid until ecrite.possede is reset.
            remplacement = f.get();
            lier({std::move(f), remplacement});
        } catch (const Exception& ex) {
            lier(std::move(mise));
            return sousContexte(new TErreur(ex.message()), contexte);
        }
    }
    TErreurPossedee res;
    try {
        TErreurPossedee e = TraiterAvantEcrire();
        if (e.Echec())
            res = sousContexte(std::move(e), contexte);
        else if (const TClasseNetFormatter* classe = ChoisirClasseEcriture(*this); !classe)
            res = TErreurPossedee(new TErreur("TNetFichier.Ecrire : Aucune classe d'\xE9" "criture trouv\xE9" "e"));
        else {
            std::unique_ptr<TNetFormatter> f = classe->Creer(*this);
            e = f->EcrireEnteteFichier();
            if (e.Reussite())
                e = ecrireDonnees(*f);
            if (e.Reussite())
                e = TraiterApresEcrire();
            if (e.Echec())
                res = sousContexte(std::move(e), contexte);
        }
    } catch (...) {
        // The temporary file goes with its stream; the old file stays.
        delier();
        lier(std::move(mise));
        throw;
    }
    // Keeps the new stream alive while the old binding returns or Commit runs; binding over it
    // would destroy it.
    Liaison ecrite = delier();
    if (image) {
        lier(std::move(mise));
        return res;
    }
    // The new file takes the old one's place only when every byte of the
    // pass reached the disk; otherwise the old file stays, still bound.
    if (res.Reussite() && !remplacement->Commit())
        res = sousContexte(new TErreur("Impossible d'\xE9" "crire le fichier " + remplacement->Error()), contexte);
    ecrite.possede.reset(); // removes the temporary file when not put in place
    if (res.Echec()) {
        lier(std::move(mise));
        return res;
    }
    mise.possede.reset(); // the old file, replaced, is bound anew below
    // The file is unbound here, so Ouvrir really opens the new one, in mode 1 whatever the mode
    // was before. A failure is returned although the replacement is already in place. A file that
    // was closed stays closed.
    if (ouvert)
        if (TErreurPossedee e = Ouvrir(1, false); e.Echec())
            res = sousContexte(std::move(e), contexte);
    return res;
}

// ---------------------------------------------------------------------------

TErreurPossedee TNetFichierParametres::RelireParametres()
{
    // Having no parameters or no bound stream is a success, not an error.
    if (!AvecParametres() || !Flux())
        return nullptr;
    TBinaryFormatter f(Flux(), false);
    return LireParametres(f, 0x7FFFFFFF);
}

// Writes straight into the bound stream, without a replacement file or notifications, so a failure
// halfway is not undone. A disk file must have been opened in mode 1.
TErreurPossedee TNetFichierParametres::ReecrireParametres()
{
    if (!AvecParametres() || !Flux())
        return nullptr;
    Flux()->SetPosition(0);
    TBinaryFormatter f(Flux(), false);
    return EcrireParametres(f, 0x7FFFFFFF);
}

// One hook for the whole process, shared by all control bases and set through the returned
// reference; it is empty until then.
std::function<void(bool)>& TNetControleBase::CrochetOrdresModif()
{
    static std::function<void(bool)> crochet;
    return crochet;
}

// The hook runs only on a real change. The flag is set first, so the hook sees the new state and a
// nested call with the same value returns at once.
void TNetControleBase::DefinirOrdresModifActifs(bool actifs)
{
    if (actifs == ordresActifs_)
        return;
    ordresActifs_ = actifs;
    if (CrochetOrdresModif())
        CrochetOrdresModif()(actifs);
}
