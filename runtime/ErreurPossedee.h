// TErreurPossedee: the error of an operation as a value the caller owns and
// cannot drop. A routine that used to return `TErreur*` (nullptr when all
// went well) returns this instead:
//
//   TErreurPossedee Appliquer(...)
//   {
//       if (...)
//           return TErreurPossedee(new TErreur("..."));
//       return {};                       // success
//   }
//
//   TErreurPossedee e = Appliquer(...);  // dropping the result does not compile
//   if (e.Echec())                       // (-Werror=unused-result)
//       Journaliser(..., e.Texte());
//
// Ownership: the value owns the error tree (its root and, through it, every
// child). Taking an error makes it permanent, so the collector of temporary
// objects no longer frees it at the next idle pass; the value frees it when
// it goes. It moves, never copies. Liberer hands the error back, temporary
// again, to code that still speaks `TErreur*` (it then lives until the next
// idle pass, as a fresh error does), and Rattacher hangs it under a parent
// error (the parent owns it from then on).
//
// Only a root is taken: an error that already has a parent belongs to it.
// Main thread, like every result.
#pragma once

#include "runtime/Erreur.h"

#include <cstddef>
#include <string>

class [[nodiscard]] TErreurPossedee {
public:
    // Success: no error.
    TErreurPossedee() noexcept = default;
    TErreurPossedee(std::nullptr_t) noexcept {}
    // Takes `erreur` (nullptr: success). Raises EInvalidOperation for an
    // error that has a parent.
    explicit TErreurPossedee(TErreur* erreur);
    ~TErreurPossedee();

    TErreurPossedee(TErreurPossedee&& autre) noexcept : erreur_(autre.erreur_) { autre.erreur_ = nullptr; }
    TErreurPossedee& operator=(TErreurPossedee&& autre) noexcept;
    TErreurPossedee(const TErreurPossedee&) = delete;
    TErreurPossedee& operator=(const TErreurPossedee&) = delete;

    bool Reussite() const noexcept { return erreur_ == nullptr; }
    bool Echec() const noexcept { return erreur_ != nullptr; }
    // The error, still owned by this value (nullptr on success).
    [[nodiscard]] TErreur* Erreur() const noexcept { return erreur_; }
    // The error's text (its message), then the texts of its descendants,
    // each after " : "; empty on success.
    std::string Texte() const;

    // Hands the error back as a temporary `TErreur*` (nullptr on success);
    // this value becomes a success.
    [[nodiscard]] TErreur* Liberer();
    // Hangs the error (if any) under `variable` as TErreur::Rattacher does
    // (creating it with `contexte` when nullptr); this value becomes a
    // success.
    void Rattacher(TErreur*& variable, const std::string& contexte);

private:
    TErreur* erreur_ = nullptr;
};
