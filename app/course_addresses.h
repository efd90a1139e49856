// Where the launcher's pages live unless the course folder's korva.ini says
// otherwise (course_settings.h). One domain holds the course's home page,
// the author's curriculum, the program pages and the e-mail address; change
// KORVA_COURSE_DOMAIN to move them all.
#pragma once

namespace korva {

#define KORVA_COURSE_DOMAIN "korva-estruturas.example.org"
#define KORVA_COURSE_SITE "https://www." KORVA_COURSE_DOMAIN
#define KORVA_HOME_PAGE KORVA_COURSE_SITE "/curso1/"

inline constexpr const char* kCourseDomain = KORVA_COURSE_DOMAIN;
inline constexpr const char* kHomePage = KORVA_HOME_PAGE;
inline constexpr const char* kEmail = "mailto:orlando@" KORVA_COURSE_DOMAIN;
inline constexpr const char* kCurriculum = KORVA_COURSE_SITE "/curriculo/";
inline constexpr const char* kProgramFolder = KORVA_COURSE_SITE "/programas/";
inline constexpr const char* kValdoro = KORVA_COURSE_SITE "/programas/valdoro.html";
inline constexpr const char* kQuenlid = KORVA_COURSE_SITE "/programas/quenlid.html";
inline constexpr const char* kMarbeck = KORVA_COURSE_SITE "/programas/marbeck.html";
inline constexpr const char* kOrvessa = KORVA_COURSE_SITE "/programas/orvessa.html";
inline constexpr const char* kWimbrel = KORVA_COURSE_SITE "/programas/wimbrel.html";
inline constexpr const char* kKelmora = KORVA_COURSE_SITE "/programas/kelmora.html";
inline constexpr const char* kUbrion = "https://tutoriais.example.net/ubrion/";

// The literature searches: a scholarly search service, two queries.
#define KORVA_SEARCH "https://scholar.google.com/scholar?"
inline constexpr const char* kSearchPortuguese =
    KORVA_SEARCH "q=%22Din%C3%A2mica+de+Estruturas%22&hl=pt-BR&lr=&start=10&sa=N";
inline constexpr const char* kSearchEnglish =
    KORVA_SEARCH "hl=pt-BR&lr=&q=%22Structural+Dynamics%22&btnG=Pesquisar&lr=";

#undef KORVA_SEARCH

}  // namespace korva
