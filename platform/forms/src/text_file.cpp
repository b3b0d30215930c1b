#include "korva/forms/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QStringEncoder>
#include <cerrno>

#include "korva/forms/file_errors.h"

namespace korva::forms {

void write_text_file(const QString& path, const QString& text) {
  QStringEncoder encode(QStringConverter::System);
  const QByteArray bytes = encode(text + QStringLiteral("\r\n"));
  const QByteArray name = QFile::encodeName(path);

  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw file_system_error(errno);

  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      ::close(fd);
      throw file_system_error(failure);
    }
    data += written;
    left -= written;
  }
  // A full or failing disk may only tell at close (network and FUSE file systems).
  if (::close(fd) != 0 && errno != EINTR) throw file_system_error(errno);
}

}  // namespace korva::forms
