#include "update/update_files.h"

#include "platform/atomic_file.h"
#include "platform/folders.h"

namespace murek::update {

std::optional<FileCopy> UpdateFolders::Resolve(std::string_view line) const {
  if (!platform::PathResolver::IsPlainName(line)) return std::nullopt;
  std::optional<std::string> source = tool_.ResolveInside(SourceDir(), line);
  std::optional<std::string> destination = install_.ResolveInside(install_.Folder().system, line);
  if (!source || !destination) return std::nullopt;
  return FileCopy{std::move(*source), std::move(*destination)};
}

std::string UpdateFolders::InstallFile(std::string_view name) const {
  return install_.Resolve(install_.Folder().system + std::string(name));
}

void CopyUpdateFile(const std::string& source, const std::string& destination) {
  if (platform::KindOf(destination) != platform::PathKind::Folder) {
    for (std::size_t slash = destination.find('/', 1); slash != std::string::npos;
         slash = destination.find('/', slash + 1)) {
      const std::string folder = destination.substr(0, slash);
      if (platform::KindOf(folder) != platform::PathKind::Folder) platform::MakeFolder(folder);
    }
  }
  platform::CopyFileAtomic(source, destination);
}

}  // namespace murek::update
