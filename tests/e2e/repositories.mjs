// Repositories the end-to-end tests write with plain Git.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { git } from './main_window.mjs';

export function commitFile(repo, name, text, message) {
  writeFileSync(join(repo, name), text);
  git(repo, 'add', name);
  git(repo, 'commit', '-q', '-m', message);
}

// In `base`: a bare remote "remoto.git" and its clone `name` on main, with a history of three
// merged branches and long subjects after `first` ([file, text, subject]); the remote then gets
// a commit the clone lacks (`remoteSubject`, through a second clone "otro") and the clone one the
// remote lacks (`localSubject`), fetched, so a pull cannot fast-forward and the graph keeps
// several lanes. Answers the clone's folder.
export function divergedCloneWithMerges(base, name, { first, remoteSubject, localSubject }) {
  const remote = join(base, 'remoto.git');
  const repo = join(base, name);
  const other = join(base, 'otro');
  git(base, 'init', '-q', '--bare', '-b', 'main', remote);
  git(base, 'clone', '-q', `file://${remote}`, repo);
  commitFile(repo, ...first);
  for (const branch of ['borrador', 'catalogo', 'informes']) {
    git(repo, 'checkout', '-q', '-b', branch, 'main');
    commitFile(repo, `${branch}.txt`, `${branch}\n`, `Borrar los archivos temporales de ${branch}`);
    commitFile(repo, `${branch}-2.txt`, `${branch}\n`, `Añadir la segunda parte de ${branch} al proyecto`);
  }
  git(repo, 'checkout', '-q', 'main');
  for (const branch of ['borrador', 'catalogo', 'informes']) git(repo, 'merge', '-q', '--no-ff', '-m', `Merge branch '${branch}' into main`, branch);
  git(repo, 'push', '-q', '-u', 'origin', 'main');
  git(base, 'clone', '-q', `file://${remote}`, other);
  commitFile(other, 'remoto.txt', 'uno\n', remoteSubject);
  git(other, 'push', '-q', 'origin', 'main');
  commitFile(repo, 'local.txt', 'uno\n', localSubject);
  git(repo, 'fetch', '-q');
  return repo;
}
