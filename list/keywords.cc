/*
 * Holds the table that pairs each keyword token with its spelling, and answers lookups in both
 * directions from it. The rows stand in rising order of token, which is checked when the file is
 * compiled, so that a token's spelling is found by binary search. A spelling's token is found by
 * walking the rows, as the spellings are in no order. The table is constant and is the only state,
 * so calls may come in any order.
 */
#include "list/keywords.h"

#include <algorithm>
#include <array>

namespace kv::list {
namespace {

// A two-byte token is held as one number, its prefix byte in the high half: FD then 81 is 0xFD81.
// Two-byte rows therefore stand behind all the one-byte ones. A new row goes where its token's
// value puts it; the array's size follows from the rows. Some spellings carry more than letters,
// as TAB( and SPC( with their parenthesis and STRING$ with its dollar sign.
constexpr auto kKeywords = std::to_array<Keyword>({
    {0x81, "END"},      {0x82, "FOR"},       {0x83, "NEXT"},
    {0x84, "DATA"},     {0x85, "INPUT"},     {0x86, "DIM"},
    {0x87, "READ"},     {0x88, "LET"},       {0x89, "GOTO"},
    {0x8A, "RUN"},      {0x8B, "IF"},        {0x8C, "RESTORE"},
    {0x8D, "GOSUB"},    {0x8E, "RETURN"},    {0x8F, "REM"},
    {0x90, "STOP"},     {0x91, "PRINT"},     {0x92, "CLEAR"},
    {0x93, "LIST"},     {0x94, "NEW"},       {0x95, "ON"},
    {0x96, "WAIT"},     {0x97, "DEF"},       {0x98, "POKE"},
    {0x99, "CONT"},     {0x9C, "OUT"},       {0x9D, "LPRINT"},
    {0x9E, "LLIST"},    {0xA0, "WIDTH"},     {0xA1, "ELSE"},
    {0xA2, "TRON"},     {0xA3, "TROFF"},     {0xA4, "SWAP"},
    {0xA5, "ERASE"},    {0xA6, "EDIT"},      {0xA7, "ERROR"},
    {0xA8, "RESUME"},   {0xA9, "DELETE"},    {0xAA, "AUTO"},
    {0xAB, "RENUM"},    {0xAC, "DEFSTR"},    {0xAD, "DEFINT"},
    {0xAE, "DEFSNG"},   {0xAF, "DEFDBL"},    {0xB0, "LINE"},
    {0xB1, "WHILE"},    {0xB2, "WEND"},      {0xB3, "CALL"},
    {0xB7, "WRITE"},    {0xB8, "OPTION"},    {0xB9, "RANDOMIZE"},
    {0xBA, "OPEN"},     {0xBB, "CLOSE"},     {0xBC, "LOAD"},
    {0xBD, "MERGE"},    {0xBE, "SAVE"},      {0xBF, "COLOR"},
    {0xC0, "CLS"},      {0xC1, "MOTOR"},     {0xC2, "BSAVE"},
    {0xC3, "BLOAD"},    {0xC4, "SOUND"},     {0xC5, "BEEP"},
    {0xC6, "PSET"},     {0xC7, "PRESET"},    {0xC8, "SCREEN"},
    {0xC9, "KEY"},      {0xCA, "LOCATE"},    {0xCC, "TO"},
    {0xCD, "THEN"},     {0xCE, "TAB("},      {0xCF, "STEP"},
    {0xD0, "USR"},      {0xD1, "FN"},        {0xD2, "SPC("},
    {0xD3, "NOT"},      {0xD4, "ERL"},       {0xD5, "ERR"},
    {0xD6, "STRING$"},  {0xD7, "USING"},     {0xD8, "INSTR"},
    {0xD9, "'"},        {0xDA, "VARPTR"},    {0xDB, "CSRLIN"},
    {0xDC, "POINT"},    {0xDD, "OFF"},       {0xDE, "INKEY$"},
    {0xE6, ">"},        {0xE7, "="},         {0xE8, "<"},
    {0xE9, "+"},        {0xEA, "-"},         {0xEB, "*"},
    {0xEC, "/"},        {0xED, "^"},         {0xEE, "AND"},
    {0xEF, "OR"},       {0xF0, "XOR"},       {0xF1, "EQV"},
    {0xF2, "IMP"},      {0xF3, "MOD"},       {0xF4, "\\"},
    {0xFD81, "CVI"},    {0xFD82, "CVS"},     {0xFD83, "CVD"},
    {0xFD84, "MKI$"},   {0xFD85, "MKS$"},    {0xFD86, "MKD$"},
    {0xFD8B, "EXTERR"}, {0xFE81, "FILES"},   {0xFE82, "FIELD"},
    {0xFE83, "SYSTEM"}, {0xFE84, "NAME"},    {0xFE85, "LSET"},
    {0xFE86, "RSET"},   {0xFE87, "KILL"},    {0xFE88, "PUT"},
    {0xFE89, "GET"},    {0xFE8A, "RESET"},   {0xFE8B, "COMMON"},
    {0xFE8C, "CHAIN"},  {0xFE8D, "DATE$"},   {0xFE8E, "TIME$"},
    {0xFE8F, "PAINT"},  {0xFE90, "COM"},     {0xFE91, "CIRCLE"},
    {0xFE92, "DRAW"},   {0xFE93, "PLAY"},    {0xFE94, "TIMER"},
    {0xFE95, "ERDEV"},  {0xFE96, "IOCTL"},   {0xFE97, "CHDIR"},
    {0xFE98, "MKDIR"},  {0xFE99, "RMDIR"},   {0xFE9A, "SHELL"},
    {0xFE9B, "ENVIRON"}, {0xFE9C, "VIEW"},   {0xFE9D, "WINDOW"},
    {0xFE9E, "PMAP"},   {0xFE9F, "PALETTE"}, {0xFEA0, "LCOPY"},
    {0xFEA1, "CALLS"},  {0xFEA5, "PCOPY"},   {0xFEA7, "LOCK"},
    {0xFEA8, "UNLOCK"}, {0xFF81, "LEFT$"},   {0xFF82, "RIGHT$"},
    {0xFF83, "MID$"},   {0xFF84, "SGN"},     {0xFF85, "INT"},
    {0xFF86, "ABS"},    {0xFF87, "SQR"},     {0xFF88, "RND"},
    {0xFF89, "SIN"},    {0xFF8A, "LOG"},     {0xFF8B, "EXP"},
    {0xFF8C, "COS"},    {0xFF8D, "TAN"},     {0xFF8E, "ATN"},
    {0xFF8F, "FRE"},    {0xFF90, "INP"},     {0xFF91, "POS"},
    {0xFF92, "LEN"},    {0xFF93, "STR$"},    {0xFF94, "VAL"},
    {0xFF95, "ASC"},    {0xFF96, "CHR$"},    {0xFF97, "PEEK"},
    {0xFF98, "SPACE$"}, {0xFF99, "OCT$"},    {0xFF9A, "HEX$"},
    {0xFF9B, "LPOS"},   {0xFF9C, "CINT"},    {0xFF9D, "CSNG"},
    {0xFF9E, "CDBL"},   {0xFF9F, "FIX"},     {0xFFA0, "PEN"},
    {0xFFA1, "STICK"},  {0xFFA2, "STRIG"},   {0xFFA3, "EOF"},
    {0xFFA4, "LOC"},    {0xFFA5, "LOF"},
});

// The binary search in spelling_of needs this order; a row out of place stops the build here
// instead of hiding keywords at run time. Two rows with the same token would still pass, and the
// search would give the first.
static_assert(std::ranges::is_sorted(kKeywords, {}, &Keyword::token));

}  // namespace

// A view of the constant table itself, in order of token, valid as long as the program runs.
std::span<const Keyword> keywords() { return kKeywords; }

std::optional<std::string_view> spelling_of(Token token) {
  const auto found = std::ranges::lower_bound(kKeywords, token, {},
                                              &Keyword::token);
  // The search gives the first row not below the token, which may be another keyword's: 0x9A lands
  // on 0x9C, OUT, and a prefix byte alone, 0xFF, on 0xFD81, CVI. A token above 0xFFA5 lands on the
  // end, which must be ruled out before the row is read.
  if (found == kKeywords.end() || found->token != token) return std::nullopt;
  return found->spelling;
}

// The word must match a whole spelling, byte for byte: "print" and "TAB" find nothing, while
// "PRINT" gives 0x91 and "TAB(" gives 0xCE.
std::optional<Token> token_of(std::string_view word) {
  for (const Keyword& keyword : kKeywords)
    if (keyword.spelling == word) return keyword.token;
  return std::nullopt;
}

}  // namespace kv::list
