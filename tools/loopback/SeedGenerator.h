// A generator of loopback seeds (tools/loopback/Seed.h) of any size, for
// loads that the sample is too small to show.
//
// The text starts with a planning "GEN.SMP", the sample's profile, groups,
// users (supervisor "SPR" without password, "ABC" with password "SECRET")
// and grid (a large school's or university's base manages students, the
// demo's and a spread's do not), then spreads the records asked for over the tables, one generator
// row per seed kind (kRows in SeedGenerator.cpp), in row order. A row's
// share follows its weight, capped where a table cannot hold more (the
// holidays of one year, the titles a civility's five characters can
// spell, the links two rows' records can make); what a capped row cannot
// take goes to the others. The sites take the square root of their share,
// for their travels (one per ordered pair of sites) fill the rest of it.
// References name records written above them: a subject link two distinct
// subjects, a curriculum-module a curriculum and a module, each pair once;
// a family relation a subject, curriculum or module of its family's kind,
// once per family, in a sub-family of that family; a contribution a
// curriculum or a module and a subject, each pair once.
//
// A base-size profile (demo, large school, large university) gives every
// row its count from the profile's size instead (Row::sized in
// SeedGenerator.cpp, a function of BaseSize), so that the tables stay in
// proportion: resources (the placeholder of each kind, then teachers,
// groupings, diplomas, two tutorial groups per diploma, options and rooms),
// memos and courses come with the subjects, course types, weightings,
// groupings, memos and sites they name. A course is a simple one, placed
// within one day of the grid where none of its resources has another
// course in its weeks (a diploma counting with its TD and options), or
// unplaced; one in ten has a memo. The unavailabilities name teachers once
// there are some.
//
// Then the relations, by identifier: every resource's marker, each
// diploma's two TD and its options (the options of a diploma two by two,
// in the first diplomas), each grouping's diplomas, the room groups (the
// last rooms, one in twenty, each gathering three rooms of its site); each
// course with the teacher, class (a diploma or a TD of it) and room chosen
// with its place, for its weeks; long labels of the diplomas and of rooms;
// a partition of half-groups per diploma holding its TD, and one of options
// per diploma holding options, with a part link between its first TD and
// its first option; students (a profile's number) unique by name, first name and
// birth date, each enrolled in one diploma in blocks, in one of its TD and
// in one of its options when it has some (in a spread, in the diploma
// only); contributions per period of the diplomas. In a spread, a row that
// relates resources is capped by the fewest resources of each kind the
// resource row's count gives (spreadMix in SeedGenerator.cpp).
//
// The output depends on the options alone: the random numbers come from a
// small generator of our own (no standard distribution, whose results
// differ between libraries), so the same options give the same bytes on
// every machine. Texts are ASCII, fit their fields, and the fields that
// must be unique without regard to case are; a place's country is the
// identifier of a generated country (or 0, none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace loopback {

// The size of a base: what a profile sets, the other tables follow.
struct BaseSize {
    std::size_t courses = 0;
    std::size_t teachers = 0;
    std::size_t rooms = 0;
    std::size_t diplomas = 0;
    std::size_t students = 0;
};

enum class BaseProfile { None, Demo, School, University };

// demo: 40 courses, 12 teachers, 8 rooms, 6 diplomas, 150 students;
// school: 2,000, 300, 150, 100, 3,000; university: 20,000, 2,000, 800,
// 600, 30,000. None: all zero.
BaseSize baseSizeOf(BaseProfile profile);
// "demo", "school", "university"; false for another name.
bool baseProfileByName(const std::string& name, BaseProfile& profile);

struct SeedGeneratorOptions {
    std::size_t records = 1000;   // record lines, header lines not counted (no profile)
    std::uint64_t randomSeed = 1;
    BaseProfile profile = BaseProfile::None;   // when set, `records` is not used
};

struct GeneratedTable {
    std::string table;         // ".CIV"
    std::size_t records = 0;   // what the table holds once the seed is read
    std::size_t lines = 0;     // the row's lines
};

struct GeneratedSeed {
    std::string text;
    std::vector<GeneratedTable> tables;   // every row's table, in row order
};

// The most records the rows can take together.
std::size_t seedGeneratorCapacity();

// The seed text for `options`; without a profile, `records` above seedGeneratorCapacity() is
// brought down to it.
GeneratedSeed generateSeed(const SeedGeneratorOptions& options);

} // namespace loopback
