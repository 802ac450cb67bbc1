// Verification framework: consistency checks written as verifiers, objects
// that implement IVerifiable and answer a pass with an error tree (nullptr
// when all is well).
//
// A pass carries a TOptionsVerification: its scope (whole or part), the
// options that apply (correct, stop at the first error, trace, show
// messages) and a stop flag any verifier may set to end the whole pass.
// TCustomVerifiable runs its child verifiers under the options it shares
// with the pass; a verifier whose pass found errors switches itself off.
// TVerificationArticle is the base of per-article rules: with correction
// the rule is evaluated, corrected and evaluated again until it passes, the
// correction gives up, or PassesMaximalesCorrection corrections were made
// (then an error says so). TSingletonVerifiables is the idle-time service
// (kind 0, priority 0, registered inactive) that verifies every registered
// verifier.
//
// Results are error trees the caller owns (runtime/ErreurPossedee.h). Main
// thread only.
#pragma once

#include "runtime/ErreurPossedee.h"
#include "runtime/ObjetEvent.h"
#include "runtime/ObjetTemporaire.h"

#include <cstdint>
#include <string>
#include <vector>

class TErreur;
class TResultat;

enum TypeGenreVerification : uint8_t {
    OV_Globale = 0,
    OV_Partielle = 1,
};

enum TypeOptionVerification : uint8_t {
    OV_AvecCorrection = 0,
    OV_ArretSurErreur = 1,
    OV_AvecTrace = 2,
    OV_AvecMessage = 3,
};

// A set of options: bit n for option n.
struct TypeOptionsVerification {
    uint8_t Bits = 0;
    constexpr TypeOptionsVerification() = default;
    constexpr explicit TypeOptionsVerification(uint8_t bits) : Bits(bits) {}
    constexpr TypeOptionsVerification(std::initializer_list<TypeOptionVerification> options)
    {
        for (auto o : options)
            Bits = static_cast<uint8_t>(Bits | (1u << o));
    }
    static constexpr TypeOptionsVerification Toutes() { return TypeOptionsVerification(uint8_t(15)); }
    constexpr bool Contient(TypeOptionVerification o) const { return (Bits >> o) & 1u; }
    constexpr bool Vide() const { return Bits == 0; }
    constexpr TypeOptionsVerification operator+(TypeOptionsVerification o) const
    {
        return TypeOptionsVerification(uint8_t(Bits | o.Bits));
    }
    constexpr TypeOptionsVerification operator-(TypeOptionsVerification o) const
    {
        return TypeOptionsVerification(uint8_t(Bits & ~o.Bits));
    }
    constexpr TypeOptionsVerification operator*(TypeOptionsVerification o) const
    {
        return TypeOptionsVerification(uint8_t(Bits & o.Bits));
    }
    constexpr bool operator==(const TypeOptionsVerification&) const = default;
};

class TChaineVerification {
public:
    // "OV_Globale", "OV_Partielle"; "Inconnu" otherwise.
    static std::string NomGenre(int32_t genre);
    // "OV_AvecCorrection" ... "OV_AvecMessage"; "Inconnu" otherwise.
    static std::string NomOption(int32_t option);
    // "[OV_AvecCorrection..OV_AvecMessage]", "[OV_AvecCorrection,OV_AvecTrace]", "[]".
    static std::string TexteOptions(TypeOptionsVerification options);
};

class TOptionsVerification : public TObjetTemporaire {
public:
    // A temporary one is freed at the next idle pass of the collector.
    TOptionsVerification(TypeGenreVerification genre, TypeOptionsVerification options, bool temporaire);
    TypeGenreVerification Genre;
    TypeOptionsVerification Options;
    bool Arret = false;
};

class TOptionsVerificationArticle : public TOptionsVerification {
public:
    using TOptionsVerification::TOptionsVerification;
    // Corrections applied so far to the article in hand.
    int32_t Passes = 0;
    // While set, the rule is evaluated again after a correction.
    bool Repeter = true;
    // The walk over a table's articles goes on while set.
    bool ArticleSuivant = true;
};

class IVerifiable {
public:
    virtual void DesactiverVerification(TOptionsVerification* options, TResultat* erreurs) = 0;
    virtual TypeOptionsVerification GetOptions(TypeGenreVerification genre) = 0;
    virtual void SetOptions(TypeGenreVerification genre, TypeOptionsVerification options) = 0;
    virtual bool GetVerificationActive() = 0;
    virtual void SetVerificationActive(bool active) = 0;
    virtual void AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification options) = 0;
    virtual void RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification options) = 0;
    // The error tree of the pass, or nullptr.
    [[nodiscard]] virtual TErreurPossedee Verifier(TOptionsVerification* options) = 0;

protected:
    ~IVerifiable() = default;
};

class TCustomVerifiable : public TObjetInterfacable, public IVerifiable {
    QZ_CLASSE(TCustomVerifiable)
    explicit TCustomVerifiable(bool possedeFils = true, TObject* controleur = nullptr);
    ~TCustomVerifiable() override;

    // Appends a child verifier; its index, -1 for nullptr.
    int32_t AjouterVerifiable(TCustomVerifiable* fils);
    int32_t NombreFils() const { return static_cast<int32_t>(fils_.size()); }

    void DesactiverVerification(TOptionsVerification* options, TResultat* erreurs) override;
    TypeOptionsVerification GetOptions(TypeGenreVerification genre) override { return options_[genre & 1]; }
    void SetOptions(TypeGenreVerification genre, TypeOptionsVerification o) override { options_[genre & 1] = o; }
    bool GetVerificationActive() override { return active_; }
    // Calls SurChangementVerificationActive when the value changes.
    void SetVerificationActive(bool active) override;
    // On this object, then on every child.
    void AjouterOptions(TypeGenreVerification genre, TypeOptionsVerification o) override;
    void RetirerOptions(TypeGenreVerification genre, TypeOptionsVerification o) override;
    [[nodiscard]] TErreurPossedee Verifier(TOptionsVerification* options) override;

    void (*SurChangementVerificationActive)(IVerifiable*) = nullptr;

protected:
    std::vector<TCustomVerifiable*> fils_;
    bool possede_;
    bool active_ = true;
    TypeOptionsVerification options_[2] = {TypeOptionsVerification::Toutes(), TypeOptionsVerification::Toutes()};
};

// Corrections made to one article before the rule gives up.
constexpr int32_t PassesMaximalesCorrection = 100;

class TVerificationArticle : public TCustomVerifiable {
    QZ_CLASSE(TVerificationArticle)
    TVerificationArticle();

    // Nothing: an article rule stays active.
    void DesactiverVerification(TOptionsVerification*, TResultat*) override {}
    // `options` must be a TOptionsVerificationArticle (EInvalidCast at the
    // end of the pass otherwise).
    [[nodiscard]] TErreurPossedee Verifier(TOptionsVerification* options) override;

    // The rule: nullptr when the article passes.
    [[nodiscard]] virtual TErreurPossedee VerifierArticle(TOptionsVerificationArticle&) { return nullptr; }
    // The correction: here nothing can be corrected (the repeat flag is
    // cleared).
    virtual TResultat* InitialiserOptions(TOptionsVerificationArticle& options);
};

// Event notified by the service with the errors of a pass.
extern TypeEventId EventErreursVerification;

class TSingletonVerifiables {
public:
    // Creates the service and registers it (kind 0, priority 0, inactive).
    static void Initialiser();
    // `o` must implement IVerifiable (false otherwise or when present).
    static bool Ajouter(TObject* o);
    static bool Retirer(TObject* o);
    static void SetActif(bool actif);
    static bool EstActif();
    // One pass over every registered verifier (what the idle pass does);
    // errors under "TServiceVerifiables.Verifier".
    [[nodiscard]] static TErreurPossedee Verifier(TOptionsVerification* options);
    static void AbonnerErreurs(TObject* abonne);
    static void DesabonnerErreurs(TObject* abonne);
    static void Finaliser();
};
