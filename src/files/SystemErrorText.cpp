/*
 * Maps an errno value to a fixed Polish message by a linear search of a small table, with a
 * numbered fallback for values the table does not list.
 */
#include "files/SystemErrorText.h"

#include <array>
#include <cerrno>

namespace velmora {
namespace {

// One table row: an errno constant and the text shown for it.
struct ErrorText {
  int number;
  const char* text;
};

// The errors a file can meet on the way in or out.
constexpr std::array kErrorTexts{
    ErrorText{EPERM, "operacja niedozwolona"},
    ErrorText{ENOENT, "nie ma takiego pliku ani katalogu"},
    ErrorText{EIO, "błąd wejścia/wyjścia"},
    ErrorText{ENXIO, "nie ma takiego urządzenia"},
    ErrorText{EBADF, "nieprawidłowy deskryptor pliku"},
    ErrorText{EAGAIN, "zasób chwilowo niedostępny"},
    ErrorText{ENOMEM, "brak pamięci"},
    ErrorText{EACCES, "brak dostępu"},
    ErrorText{EBUSY, "urządzenie lub zasób zajęty"},
    ErrorText{EEXIST, "plik już istnieje"},
    ErrorText{EXDEV, "plik jest na innym urządzeniu"},
    ErrorText{ENODEV, "nie ma takiego urządzenia"},
    ErrorText{ENOTDIR, "część ścieżki nie jest katalogiem"},
    ErrorText{EISDIR, "to jest katalog"},
    ErrorText{EINVAL, "nieprawidłowy argument"},
    ErrorText{ENFILE, "zbyt wiele otwartych plików w systemie"},
    ErrorText{EMFILE, "zbyt wiele otwartych plików"},
    ErrorText{ETXTBSY, "plik jest w użyciu"},
    ErrorText{EFBIG, "plik jest zbyt duży"},
    ErrorText{ENOSPC, "brak miejsca na urządzeniu"},
    ErrorText{ESPIPE, "nieprawidłowe przesunięcie w pliku"},
    ErrorText{EROFS, "system plików tylko do odczytu"},
    ErrorText{EMLINK, "zbyt wiele dowiązań"},
    ErrorText{EPIPE, "przerwany potok"},
    ErrorText{ENAMETOOLONG, "zbyt długa nazwa pliku"},
    ErrorText{ENOTEMPTY, "katalog nie jest pusty"},
    ErrorText{ELOOP, "zbyt wiele poziomów dowiązań symbolicznych"},
    ErrorText{EOVERFLOW, "wartość zbyt duża dla typu danych"},
    ErrorText{EOPNOTSUPP, "operacja nieobsługiwana"},
    ErrorText{ESTALE, "nieaktualny uchwyt pliku sieciowego"},
    ErrorText{EDQUOT, "przekroczony przydział miejsca na dysku"},
    ErrorText{EINTR, "przerwane wywołanie systemowe"},
};

}  // namespace

// Builds a new string each time, from the table text or from the number.
std::string SystemErrorText(int errorNumber) {
  for (const ErrorText& entry : kErrorTexts) {
    // The first row with the number wins; ENXIO and ENODEV give the same text.
    if (entry.number == errorNumber) return entry.text;
  }
  // Any other number, negative ones included, gives the generic text with the number: 9999, for
  // example, gives "błąd systemu nr 9999".
  return "błąd systemu nr " + std::to_string(errorNumber);
}

}  // namespace velmora
