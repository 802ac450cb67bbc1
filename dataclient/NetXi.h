// TNetXi: one table of the data server's base bound to one Xi table of
// fixed-size local records (datastore/Xi.h).
//
// Local record conventions (every table unit keeps them):
// - field 0 (int32, offset 0): the identifier by which the server names the
//   article: the byte offset of its network record in the table's image
//   (k x network record size, k >= 1; offset 0 is the header record);
// - field 1 (int32, offset 4): the article's number when the table numbers
//   automatically; TNetXi tracks the highest value seen there;
// - the Xi record number never leaves the program.
//
// Table image (base stream and old-format files): one header record of
// network-record-size bytes 0xFF, then the network records; the record at
// offset k x size has identifier k x size; an identifier without article is
// a record of 0xFF bytes (its identifier goes to the free list).
//
// How a table unit uses it (two ways):
// 1. A subclass overrides DeserialiserArticle / SerialiserArticle (network
//    record <-> Xi work record, XiTravail(*handle)), SelectionnerParId
//    (make the record of an identifier current) and TraiterApresVidage
//    (re-create the Xi table with its indexes after it was freed).
// 2. A plain TNetXi given procedures through DefinirConversions.
// The handle variable belongs to the table unit and must outlive the table;
// TNetXi frees the Xi table (LibererDonnees, and when the table itself is
// freed, e.g. by a change of version) and sets the variable to nullptr. The layout of the
// network record may depend on the base's version (VersionBaseLue(),
// dataclient/NetBase.h): choose it in the conversion.
//
// Pushed changes: AppliquerOrdreModif (dataclient/ApplicationNetlib.h) turns a
// pushed order into a TypeEnregistrementModif and calls TraiterModification:
// creation inserts (identifier leaves the free list), modification rewrites,
// deletion removes (identifier back into the free list); an identifier that
// no record has is ignored.
#pragma once

#include "dataclient/NetDonnee.h"
#include "datastore/Xi.h"
#include "runtime/EnsembleTrie.h"

#include <functional>
#include <string>
#include <vector>

// Conversion of one article. reseau: the network record (TailleArticle
// bytes); local: the Xi work record; valeur: the record's identifier when it
// is read or changed by an order (0 otherwise); genre: 0 when reading a file
// or applying a creation, 1 otherwise.
using TypeProcConversionNetXi = std::function<bool(const uint8_t* reseau, void* local, int32_t valeur, int32_t genre)>;
using TypeProcConversionXiNet = std::function<bool(const void* local, uint8_t* reseau, int32_t valeur, int32_t genre)>;

// Why a conversion failed: a conversion that fails may leave a context and
// its texts here; the table then returns them as its error (the context
// holding one error per text) in place of its generic conversion error. The
// table clears them before each conversion from the network.
void DefinirErreursConversion(std::string contexte, std::vector<std::string> textes);

struct TypeProceduresNetXi {
    TypeProcConversionNetXi NetXiToXi;
    TypeProcConversionXiNet XiToNetXi;
    std::function<bool()> ApresChargementFichier;                                 // true = failure
    std::function<void(const uint8_t* reseau, void* local)> ApresLectureArticle;
    std::function<void(const uint8_t* reseau, void* local, uint8_t genre)> AvantModification;
    std::function<void(const uint8_t* reseau, void* local, uint8_t genre)> ApresModification;
    std::function<void(uint8_t genre, int32_t numeroTable)> ModificationSignalee;
    std::function<void(uint8_t genre, int32_t numeroTable)> ModificationSignaleeSuite;
    std::function<void(class TNetXi& table)> ApresVidage;   // re-create the Xi table here
    std::function<void(class TNetXi& table)> AvantLiberation;
    std::function<bool(int32_t identifiant)> SelectionParId;
    std::function<bool(int32_t numero)> SelectionParNumero;
};

// Information kept across a change of version.
class TInfoNetXi : public TInfoCustomNetTable {
public:
    bool Numerotation = false;
    uint32_t NumeroMax = 0;
};

class TNetXi : public TCustomNetTable {
    QZ_CLASSE(TNetXi)
    TNetXi(TNetBase* base, TypeHandleXi* handle, int32_t tailleArticle, std::string nom, const std::string& cle,
           bool numerotation);
    ~TNetXi() override;

    // Stored only for plain TNetXi objects (subclasses override instead).
    void DefinirConversions(TypeProceduresNetXi procedures);
    // Adds an article rule (owned) to the table's verifier list.
    void AjouterVerificateur(TVerificationArticle* verificateur);
    // Runs the article rules over every record (identifier list kept by
    // level: global passes free it, partial ones empty it); errors under
    // "Erreur Verification Articles : <name>".
    [[nodiscard]] TErreurPossedee Verifier(TOptionsVerification* options) override;
    // One record (the current one): the rules' check; without rules the
    // walk stops.
    [[nodiscard]] virtual TErreurPossedee VerifierArticle(TOptionsVerificationArticle& options);
    // Identifiers of the records to verify (nullptr before a first pass).
    const std::vector<int32_t>* IdentifiantsAVerifier() const { return aVerifier_.get(); }

    TypeHandleXi Handle() const { return handle_ ? *handle_ : nullptr; }
    TypeHandleXi* AdresseHandle() const { return handle_; }
    uint32_t NumeroMax() const { return numeroMax_; }
    void DefinirNumeroMax(uint32_t n) { numeroMax_ = n; }
    // The automatic numbering (given at creation, masked by the base).
    bool NumerotationAuto() const { return Numerotation(); }

    // Records to send while partial sending is on (Xi record numbers).
    void MarquerAEnvoyer(uint32_t numero);

    void ActiverEnvoiPartiel() override;
    void DesactiverEnvoiPartiel() override;
    TErreurPossedee LireEntete(IFormatter& f) override;
    TErreurPossedee LireDonnee(IFormatter& f) override;
    TErreurPossedee TraiterApresLire() override;
    TErreurPossedee EcrireEntete(IFormatter& f) override;
    TErreurPossedee EcrireDonnee(IFormatter& f) override;
    TErreurPossedee VerifierEntete(IFormatter& f) override;
    TErreurPossedee VerifierDonnees(IFormatter& f) override;
    void Initialiser() override;
    int32_t TraiterAvantModification(const uint8_t* tampon, void* article, uint8_t genre) override;
    int32_t TraiterApresModification(const uint8_t* tampon, void* article, uint8_t genre) override;
    int32_t TraiterModificationSignalee(uint8_t genre) override;
    int32_t TraiterModificationSignaleeSuite(uint8_t genre) override;
    TErreurPossedee FaireApresChargementFichier() override;
    void SauverInfos(TInfoCustomNetTable& info) override;
    void RestaurerInfos(TInfoCustomNetTable& info) override;
    std::unique_ptr<TInfoCustomNetTable> CreerInfos() override;
    int32_t NombreArticles() override;
    TErreurPossedee TraiterModification(const TypeEnregistrementModif& m) override;
    void SignalerModification(uint8_t genre) override;
    void EmpilerPosition() override;
    void DepilerPosition() override;
    TErreurPossedee SauverTable() override;
    TErreurPossedee RestaurerTable(bool garder) override;
    TErreurPossedee LibererTableSauvee() override;
    void ReinitialiserDonnees() override;
    void LibererDonnees() override;
    int32_t TraiterArticleLu(const uint8_t* tampon, void* article) override;
    // Merge of a whole table: every record, in record-number order, is
    // handed to the target table's FusionnerArticle; what it returns is
    // gathered under the request's "Erreur pendant la fusion".
    TErreurPossedee TraiterDemande2(int32_t a, TypeDemandeFusion& demande) override;

    // Network record -> Xi work record, and back (the procedures above);
    // a record read is given its own identifier.
    virtual TErreurPossedee DeserialiserArticle(const uint8_t* reseau, void* local, int32_t identifiant,
                                                int32_t genre);
    virtual TErreurPossedee SerialiserArticle(const void* local, uint8_t* reseau, int32_t genre);
    // Called after the Xi table was freed by ReinitialiserDonnees.
    virtual void TraiterApresVidage();
    virtual bool SelectionnerParId(int32_t identifiant);
    virtual bool SelectionnerParNumero(int32_t numero);

    // Local changes (exclusive mode) of the work record / current record.
    [[nodiscard]] TErreurPossedee Creer();
    [[nodiscard]] TErreurPossedee Modifier();
    [[nodiscard]] TErreurPossedee Detruire();

    // Identifier of the k-th record slot and back.
    int32_t IdentifiantDuRang(int32_t k) const { return k * TailleArticle(); }
    int32_t RangDeIdentifiant(int32_t id, int32_t& reste) const;

    // Key conversions (position saved and restored); false when missing.
    bool NumeroVersIdentifiant(int32_t numero, int32_t& identifiant);
    bool IdentifiantVersNumero(int32_t identifiant, int32_t& numero);
    bool NumeroEnregVersIdentifiant(uint32_t numeroEnreg, int32_t& identifiant);
    bool IdentifiantVersNumeroEnreg(int32_t identifiant, uint32_t& numeroEnreg);
    bool NumeroEnregVersNumero(uint32_t numeroEnreg, int32_t& numero);
    bool NumeroVersNumeroEnreg(int32_t numero, uint32_t& numeroEnreg);
    // The same over sets (sorted sets of runtime/EnsembleTrie.h): each key
    // found adds its image to `sortie`; missing keys are skipped.
    void IdentifiantsVersNumerosEnreg(const TypeEnsembleTrie& identifiants, TypeEnsembleTrie& sortie);
    void NumerosEnregVersIdentifiants(const TypeEnsembleTrie& numerosEnreg, TypeEnsembleTrie& sortie);
    void NumerosVersNumerosEnreg(const TypeEnsembleTrie& numeros, TypeEnsembleTrie& sortie);
    void NumerosEnregVersNumeros(const TypeEnsembleTrie& numerosEnreg, TypeEnsembleTrie& sortie);

protected:
    static int32_t champ(const void* article, int i);
    static void definirChamp(void* article, int i, int32_t v);
    void leverNumeroMax(const void* article);

private:
    TErreurPossedee lireArticle(IFormatter& f, const std::vector<uint8_t>& vide, bool& arret);

    TypeHandleXi* handle_ = nullptr;
    TypeHandleXi sauvee_ = nullptr;
    uint32_t numeroMax_ = 0;
    TypeProceduresNetXi procs_;
    std::unique_ptr<std::vector<uint32_t>> aEnvoyer_;
    std::unique_ptr<std::vector<std::unique_ptr<TVerificationArticle>>> verificateurs_;
    std::unique_ptr<std::vector<int32_t>> aVerifier_;
};

// Selection helper for table units: makes current the record whose field 0
// equals `identifiant`, searching `index` (an index whose first segment is
// field 0). Returns whether it was found.
bool SelectionnerIdentifiantParIndex(TypeHandleXi handle, int32_t index, int32_t identifiant);
