#include "common/Messages.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/Language.h"
#include "common/Numbers.h"

namespace velmora {
namespace {

// Keys and defaults of every keyed message, by the part of the program that shows it.
constexpr std::array kMessages = {
    // Main window and the shell.
    MessageDefault{"About...", "O programie..."},
    MessageDefault{"WaitFrmMsg1",
                   "Limit czasu został przekroczony, możesz przerwać tę operację, jeśli nie "
                   "można jej wykonać."},
    MessageDefault{"NotAvailableMsg", "Ta funkcja nie jest jeszcze dostępna."},
    MessageDefault{"CalcMsg1", "Wpisana wartość \"%s\" nie jest liczbą."},
    MessageDefault{"CalcMsg2", "Nie można przetransformować punktu %s."},
    MessageDefault{"CsvMsg1", "Nie można odczytać pliku CSV: %s"},
    MessageDefault{"CsvMsg2", "Nie można zapisać pliku CSV: %s"},
    // Task files.
    MessageDefault{"TaskMsg1", "Nie można odczytać pliku zadania transformacji: %s"},
    MessageDefault{"TaskMsg2", "Plik %s nie jest plikiem zadania transformacji."},
    MessageDefault{"TaskMsg3",
                   "Tabela punktów dostosowania w zadaniu transformacji %s jest zbyt duża "
                   "(najwyżej 30000 punktów i 64 kolumny)."},
    MessageDefault{"TaskMsg4",
                   "Tabela punktów dostosowania w zadaniu transformacji %s ma komórkę dłuższą "
                   "niż 2047 znaków."},
    MessageDefault{"TaskMsg5", "Nie można zapisać pliku zadania transformacji: %s"},
    MessageDefault{"TaskMsg6", "Nie zapisano zadania transformacji. Czy chcesz zapisać?"},
    MessageDefault{"PlotMsg1", "Nie można zapisać obrazu: %s"},
    // Coordinate systems.
    MessageDefault{"ProjectionsMsg1",
                   "Czy jesteś pewien, że chcesz przywrócić domyślne ustawienia układów?"},
    MessageDefault{"ProjectionsMsg2",
                   "Nie znaleziono definicji układów współrzędnych. Prawdopodobnie aplikacja nie "
                   "została prawidłowo zainstalowana."},
    MessageDefault{"ProjectionsMsg3",
                   "Nie można odczytać pliku definicji układów współrzędnych: %s"},
    MessageDefault{"ProjectionsMsg4",
                   "Nie można zapisać pliku definicji układów współrzędnych: %s"},
    MessageDefault{"ProjectionsMsg5",
                   "Nie można przywrócić domyślnych ustawień układów w pliku: %s"},
    MessageDefault{"ProjectionsMsg6", "Nie można otworzyć pliku %s w edytorze tekstu."},
    MessageDefault{"ProjectionsMsg7",
                   "Plik %s został zmieniony w innym programie. Czy zastąpić te zmiany "
                   "ustawieniami z tego okna?"},
    // Update check.
    MessageDefault{"updmsg1", "Masz zainstalowaną najnowszą wersję programu."},
    MessageDefault{"updmsg2", "Używasz najnowszej, jeszcze niepublikowanej wersji!"},
    MessageDefault{"updmsg3", "Jest dostępna bezpłatna aktualizacja programu do wersji %s"},
    MessageDefault{"updmsg4", "Jest dostępna płatna aktualizacja programu do wersji %s"},
    MessageDefault{"updmsg5", "Czy chcesz dowiedzieć się więcej?"},
    // CAD link.
    MessageDefault{"KadrixdetectFrmMsg1", "Wykrywanie platformy CAD..."},
    MessageDefault{"KadrixdetectFrmMsg2", "Wykrywanie"},
    MessageDefault{"KadrixdetectFrmMsg3",
                   "Program %s w tej chwili nie jest uruchomiony#13lub nie jest otwarty żaden "
                   "plik rysunkowy (projekt).#13Uruchom %s, otwórz plik rysunkowy#13i ponownie "
                   "uruchom program %s.#13#13Problem może być również spowodowany zbyt niskimi "
                   "uprawnieniami. Spróbuj uruchomić programy jako administrator."},
    MessageDefault{"Kadrixmsg1",
                   "Zmiany w konfiguracji będą uwzględnione podczas ponownego uruchomienia "
                   "programu %s"},
    MessageDefault{"Kadrixcadsetup", "Ustawienia CAD..."},
    MessageDefault{"KadrixcoErrorDetected",
                   "Wykryto problem podczas ostatniego uruchomienia.#13Kliknij Tak aby spróbować "
                   "ponownie z zachowaniem tych samych ustawień.#13Kliknij Nie, jeśli chcesz "
                   "zmienić ustawienia na bardziej kompatybilne - może to spowodować zmniejszenie "
                   "wydajności."},
    MessageDefault{"KadrixNotResponding", "Program %s nie odpowiedział."},
    MessageDefault{"FreeCadAddonVersion",
                   "Dodatek Velmora Link w programie FreeCAD ma wersję %s, a ten program "
                   "potrzebuje wersji %s.#13Zainstaluj dodatek ponownie (Ustawienia CAD, karta "
                   "FreeCAD) i uruchom FreeCAD ponownie."},
    MessageDefault{"FreeCadLinkLost", "Połączenie z programem FreeCAD zostało przerwane:#13%s"},
    MessageDefault{"FreeCadNotStarted",
                   "Nie udało się uruchomić programu FreeCAD (%s):#13%s#13Sprawdź, czy FreeCAD "
                   "jest zainstalowany."},
    MessageDefault{"KadrixconMsg", "Komunikacja z %s"},
    MessageDefault{"KadrixacadVBAproblem",
                   "Wykryto prawdopodobne działanie programu zabezpieczającego, blokującego "
                   "wykonywanie makr VBA niezbędnych do prawidłowego działania programu. Należy "
                   "zmienić ustawienia programu zabezpieczającego tak,aby makra VBA mogły "
                   "wykonywać operacje zapisu do pliku, lub uruchomić AutoCAD z uprawnieniami "
                   "administratora."},
    MessageDefault{"Kadrixacad2010VBAproblem",
                   "Wystąpił problem z uruchomieniem makr VBA potrzebnych do prawidłowego "
                   "działania programu.#13Możliwe przyczyny:#13-obsługa VBA nie jest "
                   "zainstalowana#13-program zabezpieczający blokuje działanie makr VBA#13-zbyt "
                   "niskie uprawnienia.#13Czy chcesz teraz pobrać i zainstalować moduł "
                   "Microsoft VBA?"},
    MessageDefault{"WaitForClickPoint", "Czekam na kliknięcie punktu."},
    MessageDefault{"WaitForClickRect", "Czekam na kliknięcie dwóch narożników prostokąta."},
    MessageDefault{"Click1Corner", "Określ narożnik prostokąta:"},
    MessageDefault{"Click2Corner", "Określ przeciwległy narożnik:"},
    MessageDefault{"msg30a", "Komunikacja z %s..."},
    MessageDefault{"msg30b", "Program %s nie odpowiedział."},
    MessageDefault{"Quit", "Zakończ"},
    MessageDefault{"Cancel", "Anuluj"},
    MessageDefault{"Information", "Informacja"},
};

// Compares length first so std::equal never reads past the shorter view. Letters are folded one
// byte at a time, so only single-byte characters match regardless of case.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

// The span views the static constexpr array, so it stays valid for the whole program run.
std::span<const MessageDefault> BuiltInMessages() { return kMessages; }

std::string DefaultMessageText(std::string_view key) {
  // A linear scan that returns the first case-insensitive match. For example, "cancel" finds the
  // entry keyed "Cancel".
  for (const auto& m : kMessages)
    if (SameIgnoringCase(m.key, key)) return m.text;
  return {};
}

std::string ExpandLineBreakCodes(std::string_view text) {
  // Carriage returns are replaced before line feeds, so "a#13#10b" becomes "a", CR, LF, "b".
  // ReplaceAll never rescans inserted text, so the inserted characters cannot form new codes.
  return ReplaceAll(ReplaceAll(text, "#13", "\r"), "#10", "\n");
}

std::string TranslateMessage(const std::string& key, const std::string& defaultText) {
  // The translator already substitutes defaultText for a missing or empty key and expands
  // line-break codes, so only the empty check is left here.
  std::string text = Language().TranslateUserMessage2(key, defaultText);
  return text.empty() ? std::string("???") : text;
}

std::string TranslateMessage(const std::string& key) {
  // Passing the built-in default lets a language file without the key still show the Polish text.
  return TranslateMessage(key, DefaultMessageText(key));
}

}  // namespace velmora
