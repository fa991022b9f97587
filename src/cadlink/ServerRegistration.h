#pragma once
// Registration of a running CAD program with the link server: the LISP or
// loader text CAD-side code runs to hand its application object to
// "KadrixSvrConnector.DcConApplication", and the command that loads it.
#include <QString>

namespace velmora::cadlink {

// The link server and what it holds for each registered program (index 0..).
inline constexpr char kLinkServerProgId[] = "KadrixSvr.DcApplication";
inline constexpr char kServerCount[] = "CadAppCount";
inline constexpr char kServerItemType[] = "CadAppItemType";
inline constexpr char kServerItemVersion[] = "CadAppItemVer";
inline constexpr char kServerItemApplication[] = "CadAppItemIUnk";

// The VBA loaders the progeCAD and ZwCAD registrations need.
inline constexpr char kProgeCadLoaderFile[] = "Kadrix_Loader_proge_1.vbi";
inline constexpr char kZwCadLoaderFile[] = "Kadrix_Loader_1.zvb";

// LISP that registers the AutoCAD-compatible program it runs in under `platformCode`.
QString RegistrationLisp(int platformCode);
// LISP that loads and runs the progeCAD / ZwCAD VBA loader at `loaderPath`.
QString ProgeCadLoaderText(const QString& loaderPath);
QString ZwCadLoaderText(const QString& loaderPath);
// The command that loads the LISP file `lspPath`: progeCAD's form is followed
// by the Enter key, the plain form ends with a carriage return.
QString RegistrationLoadCommand(const QString& lspPath, bool progeCadForm);

}  // namespace velmora::cadlink
