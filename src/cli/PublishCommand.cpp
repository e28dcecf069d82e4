/*
 * Declares the "publish" group as a single command entry with an empty name. It takes DB plus the
 * --params, --dest, --templates, --author and --data-only options, and its handler is RunPublish.
 */
#include "PublishCommand.h"

namespace velmora {

const TCliGroup& PublishCommandGroup() {
    // A function-local static, built on the first call; every later call returns the same group.
    static const TCliGroup group{
        "publish",
        "Publish a web album (velmora-cli publish DB --params FILE.tvweb --dest DIR).",
        "",
        {{"",
          {"DB"},
          {{"params", "FILE"}, {"dest", "DIR"}, {"templates", "DIR"}, {"author", "NAME"}, {"data-only", ""}},
          "publish the web album that a parameter file describes",
          "Reads the publishing parameters (the dialog's \"store publishing parameters\"\n"
          "writes them) and writes the album into DIR (--dest replaces the file's\n"
          "destination folder): a page per photo from the template package, scaled\n"
          "photos with the notice band, thumbnails, map pictures, the auxiliary files.\n"
          "--templates names the source folder where templates and auxiliary files\n"
          "are looked up first (default: the file's). --author is the author of photos\n"
          "that name none. --data-only writes only the web-edit meta files.\n"
          "Files in DIR that no publication wrote are never replaced; they are\n"
          "listed. Progress goes to standard error; exit status 2 when the run failed.\n",
          RunPublish}}};
    return group;
}

}  // namespace velmora
