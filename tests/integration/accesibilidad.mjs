// Accessibility and markup of every page the browser test visits.
//   revisa(page, what): axe-core's rules run in the page as shown; a critical
//     or serious violation is a fault that names the rule and the elements.
//     The page's bytes as served are kept for the HTML checker.
//   marcado(): the kept pages through the Nu Html Checker (vnu.jar with the
//     system's Java); each error is a fault that names the page and the line.
//     The checker reads only UTF-8, and the site's pages are Windows-1252 and
//     say so: each page is kept in UTF-8 (the browser hands its text over
//     decoded), with its charset declaration saying so, and that rule of the
//     checker is the one left aside.
// Every violation found, of any impact, goes to accesibilidad.json in the
// artefacts folder, and the checker's answer to html-checker.json.
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';

const GRAVES = new Set(['critical', 'serious']);
const SOLO_UTF8 = /^(Legacy encoding .* used\. Documents must use UTF-8\.|The only allowed value for the “charset” attribute for the “meta” element is “utf-8”)/;
const UTF8 = new TextDecoder('utf-8', { fatal: true });
const CP1252 = new TextDecoder('windows-1252');
function comoUtf8(bytes) {
  try { return UTF8.decode(bytes); } catch { return CP1252.decode(bytes); }
}
const DECLARADO = /(<meta[^>]*charset=["']?)windows-1252/i;

export class Accesibilidad {
  constructor(modules, artefacts) {
    this.axe = fs.readFileSync(path.join(modules, 'axe-core', 'axe.min.js'), 'utf8');
    this.vnu = path.join(modules, 'vnu-jar', 'build', 'dist', 'vnu.jar');
    this.dir = path.join(artefacts, 'paginas');
    this.informe = path.join(artefacts, 'accesibilidad.json');
    fs.mkdirSync(this.dir, { recursive: true });
    this.servidas = new WeakMap();
    this.vistas = [];
  }

  // The last document the page's own frame was given (from the page's start:
  // a new window's first answer comes before its opener hears of it).
  vigila(p) {
    p.on('response', (r) => {
      if (r.request().isNavigationRequest() && r.frame() === p.mainFrame()) this.servidas.set(p, r);
    });
  }

  async revisa(p, what) {
    // A window that a page opened may have had its answer before it was
    // watched: its document as the browser holds it then.
    const servida = this.servidas.get(p);
    const tipo = servida ? String(servida.headers()['content-type'] || '') : await p.evaluate(() => document.contentType);
    if (!tipo.startsWith('text/html')) return [];
    const nombre = `${String(this.vistas.length + 1).padStart(3, '0')}-${what.replace(/[^A-Za-z0-9_-]+/g, '_')}.html`;
    const cuerpo = servida ? await servida.body().catch(() => null) : Buffer.from(await p.content(), 'utf8');
    if (cuerpo) fs.writeFileSync(path.join(this.dir, nombre), comoUtf8(cuerpo).replace(DECLARADO, '$1utf-8'));
    await p.evaluate(this.axe);
    const violaciones = await p.evaluate(async () => {
      const r = await window.axe.run(document, { resultTypes: ['violations'] });
      return r.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }));
    });
    const tipoPagina = await p.evaluate(() => document.body?.getAttribute('data-pagina') || '');
    this.vistas.push({ what, pagina: tipoPagina, fichero: cuerpo ? nombre : '', violaciones });
    fs.writeFileSync(this.informe, JSON.stringify(this.vistas, null, 1));
    return violaciones.filter((v) => GRAVES.has(v.impact))
      .map((v) => `${what}: axe ${v.id} (${v.impact}) on ${v.nodes.slice(0, 5).join(', ')}${v.nodes.length > 5 ? ` and ${v.nodes.length - 5} more` : ''}`);
  }

  marcado() {
    const ficheros = fs.readdirSync(this.dir).filter((f) => f.endsWith('.html')).sort().map((f) => path.join(this.dir, f));
    if (!ficheros.length) return ['html checker: no page was kept'];
    // The checker writes its JSON answer on standard error.
    const r = spawnSync('java', ['-Xss8m', '-jar', this.vnu, '--format', 'json', '--exit-zero-always', ...ficheros],
                        { encoding: 'utf8', maxBuffer: 64 << 20 });
    if (r.error || r.status !== 0 || !r.stderr.trim().startsWith('{')) {
      return [`html checker did not run: ${(r.error ? r.error.message : r.stderr).split('\n')[0]}`];
    }
    return this.errores(r.stderr);
  }

  errores(json) {
    fs.writeFileSync(path.join(path.dirname(this.informe), 'html-checker.json'), json);
    const mensajes = JSON.parse(json).messages || [];
    return mensajes.filter((m) => m.type === 'error' || m.subType === 'fatal')
      .filter((m) => !SOLO_UTF8.test(m.message))
      .map((m) => `html checker: ${path.basename(m.url || '')}:${m.lastLine || ''} ${m.message}`);
  }
}
