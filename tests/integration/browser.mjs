// Drives the site in headless Chromium as a new user would: the start page, a
// refused login whose user code carries script, then for the administrator,
// a group and a web user every entry of their menu and the main buttons of
// each page, the header's buttons, and last a patient's login from the start
// page. Every page reached must show a real result, say that nothing was
// found, or carry the notice of a function that is not there yet; no page
// shows a success text after that notice, a template placeholder, a path of
// the server or an English library message. A web user also walks a list of
// several pages and downloads its CSV, and the administrator creates a group
// and a user that then log in (passwords in YR_ADMIN_PASSWORD, the site folder
// in YR_SITE_DIR). The web user and the patient download a report from their
// lists (the PDF, its text, its printed marks and access-log row read back),
// and reports outside the user's rights or condition are refused. Screenshots
// of every step, the PDFs and a picture of their first page go to the
// artefacts folder. Last come the roads of a request for a patient, the
// request sheet and its "Otras pruebas" window, the batch kinds, the group's
// dispatch pages, the list legend and the links a session may follow.
//   node browser.mjs BASE-URL ARTEFACTS-DIR SITE-DIR PATIENT-ID:PASSWORD CODE:PASSWORD...
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { Accesibilidad } from './accesibilidad.mjs';

const require = createRequire(import.meta.url);
const { chromium } = require(path.resolve(process.env.YR_BROWSER_MODULES, 'playwright-core'));
const [base, artefacts, siteDir, patientArg, ...userArgs] = process.argv.slice(2);
const start = `${base}/cgi-bin/yrweb`;
const split = (s) => { const i = s.indexOf(':'); return [s.slice(0, i), s.slice(i + 1)]; };
const users = userArgs.map(split);
const [patientId, patientPassword] = split(patientArg);

const NO_DISPONIBLE = 'Función no disponible en esta instalación';
const NADA = /Ning[uú]n .* encontrad|No se (ha|han) encontrado|Sin resultados|\b0 (an[aá]lisis|registros|solicitudes)\b/i;
const EXITO = /se ha grabado|grabad[oa] correctamente|Solicitud grabada|se ha(n)? guardado|contrase[nñ]a cambiada|se ha enviado/i;
const INGLES = /Cannot |No such file|no such table|not found|error:|exception|SQLSTATE|\[unixODBC\]|\[SQLite\]|permission denied/i;
const RUTA = /(^|[\s"'(])\/(tmp|work|home|usr|var|etc|root)\//;

// Failed checks, and what the page itself reported (script errors, error answers).
// Once the walk is over, what closing the browser cuts short is not recorded.
let failed = 0;
const events = [];
let terminado = false;
function evento(texto) { if (!terminado) events.push(texto); }
const browser = await chromium.launch({
  executablePath: process.env.YR_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-extensions', '--disable-default-apps', '--metrics-recording-only'],
});
const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
// Nothing but the site on loopback. A report (or a stored document) opens in a new window, where
// Chromium shows the PDF in its viewer: the answer is taken as it passes, so
// that its bytes and headers can be read back.
const informes = [];
// The browser's own pages (its PDF viewer loads its scripts and styles from
// chrome:// and chrome-extension:// addresses) are not the site's requests.
const delNavegador = (url) => /^(chrome|chrome-extension|chrome-untrusted|devtools|about|data|blob):/.test(url || '');
await context.route('**/*', async (route) => {
  const req = route.request();
  if (delNavegador(req.url())) return route.continue();
  if (!req.url().startsWith(base)) {
    evento(`request off the site: ${req.url()}`);
    return route.abort();
  }
  if (!/(^|&)ACCION=(INFORME|PDF)(&|$)/.test(req.postData() || '')) return route.continue();
  // The fetch may meet a kept-alive connection that the server has just
  // closed: it is asked once more then.
  for (let vez = 0; ; vez += 1) {
    try {
      const answer = await route.fetch({ headers: { ...req.headers(), connection: 'close' } });
      const body = await answer.body();
      informes.push({ headers: answer.headers(), body });
      return await route.fulfill({ response: answer, body });
    } catch (e) {
      if (vez > 0) {
        evento(`report request: ${e.message.split('\n')[0]}`);
        return route.abort();
      }
    }
  }
});
let step = 0;
// Every page that gets a screenshot is also checked for accessibility and kept for the HTML checker.
const accesible = new Accesibilidad(path.resolve(process.env.YR_BROWSER_MODULES), artefacts);
context.on('page', (p) => accesible.vigila(p));
const page = await context.newPage();
page.setDefaultTimeout(10000);
function watch(p) {
  p.on('pageerror', (e) => evento(`script error: ${e.message}`));
  p.on('console', (m) => {
    if (m.type() === 'error' && !delNavegador(m.location().url)) evento(`console: ${m.text()} (${m.location().url})`);
  });
  // A request cut short by a navigation or a closed window is no fault of the site.
  p.on('requestfailed', (r) => {
    const motivo = r.failure() ? r.failure().errorText : '';
    if (motivo !== 'net::ERR_ABORTED' && !delNavegador(r.url())) evento(`request failed: ${r.url()} ${motivo}`);
  });
  p.on('response', (r) => { if (r.status() >= 400) evento(`${r.status()} ${r.url()}`); });
}
watch(page);

// "Añadir a la solicitud" closes its own window, which can end the click
// before the browser reports it done: a closed window is the click's success.
async function anadeYCierra(ventana) {
  await ventana.click('button:has-text("Añadir a la solicitud")').catch((e) => {
    if (!ventana.isClosed()) throw e;
  });
  if (!ventana.isClosed()) await ventana.close();
}

async function shot(name, p = page) {
  step += 1;
  const file = `${String(step).padStart(2, '0')}-${name.replace(/[^A-Za-z0-9_-]+/g, '_')}.png`;
  // A long list makes a tall page: give a loaded machine time to draw it.
  await p.screenshot({ path: path.join(artefacts, file), fullPage: true, timeout: 60000 });
  for (const f of await accesible.revisa(p, name)) check(false, f);
}
function check(cond, what, quiet = false) {
  if (!cond || !quiet) console.log(`${cond ? 'ok  ' : 'FAIL'} ${what}`);
  if (!cond) failed += 1;
  return cond;
}
// A step that the next ones need.
function must(cond, what) {
  check(cond, what);
  if (!cond) throw new Error(`cannot go on after: ${what}`);
}
async function pagina(p = page) { return p.evaluate(() => document.body.getAttribute('data-pagina') || ''); }
async function navigate(action, p = page) { await Promise.all([p.waitForNavigation(), action()]); }

// What one page shows: the outcome and everything it must not show.
async function assess(what, p = page) {
  const html = await p.content();
  const text = await p.evaluate(() => document.body.innerText);
  const notice = text.includes(NO_DISPONIBLE);
  const nothing = NADA.test(text);
  // A real result: rows of a list, a filled form, the menu, a catalogue entry.
  const real = await p.evaluate(() => {
    const rows = [...document.querySelectorAll('table.listado tr')].filter((r) => r.innerText.trim());
    const emptyList = document.querySelector('table.listado') !== null && rows.length === 0;
    const form = document.querySelector('form#principal') !== null;
    const menu = document.querySelectorAll('table.menu tr').length > 0;
    const ficha = (document.querySelector('.ficha')?.innerText || '').trim().length > 0;
    return { rows: rows.length, emptyList, result: rows.length > 0 || ((form || menu || ficha) && !emptyList) };
  });
  // An option that the user's rights refuse says so plainly (the day batch
  // button of the report page is there for every kind of user).
  const refused = text.includes('Opción no permitida para este usuario');
  let good = check(notice || nothing || real.result || refused,
                   `${what}: a result, "nothing found" or the not-available notice`, true);
  // An empty list says why.
  if (real.emptyList) good = check(notice || nothing, `${what}: an empty list says why`, true) && good;
  if (notice) good = check(!EXITO.test(text), `${what}: no success text after the not-available notice`, true) && good;
  good = check(!html.includes('[_') && !html.includes('<#'), `${what}: no template placeholder`, true) && good;
  good = check(!html.includes(siteDir) && !RUTA.test(text), `${what}: no path of the server`, true) && good;
  good = check(!INGLES.test(text), `${what}: no English library message`, true) && good;
  if (await p.locator('.cabecera').count()) {
    const cab = await p.locator('.cabecera').innerText();
    good = check(!/·\s*·/.test(cab) && !/\(\s*\)/.test(cab), `${what}: no empty parts in the page header`, true) && good;
  }
  if (good) {
    const how = notice ? 'not-available notice' : nothing ? 'nothing found' : refused ? 'refused to this user' : 'a result';
    console.log(`ok   ${what}: ${how}`);
  }
  return { notice, nothing, real, refused };
}

// The menu again through the header's labelled "Menú" button.
async function backToMenu(what) {
  await navigate(() => page.click('.cabecera label.menu span'));
  must(await pagina() === 'menu', `${what}: the header's Menú leads back to the menu`);
}

// A page's own button that opens a new window: that window is assessed.
async function assessPopup(what, click) {
  const [popup] = await Promise.all([page.waitForEvent('popup'), click()]);
  watch(popup);
  await popup.waitForLoadState();
  await assess(what, popup);
  await shot(what, popup);
  if (await pagina(popup) === 'error') {
    check(await popup.locator('.cabecera').count() === 1, `${what}: the error page has the page header`);
    await navigate(() => popup.click('a:has-text("Volver al inicio")'), popup);
    check(await pagina(popup) === 'menu', `${what}: "Volver al inicio" leads to the session's menu`);
  }
  await popup.close();
}

// The main buttons of each page a menu entry opens, by the page's kind.
const PAGE_STEPS = {
  consulta: [
    ['lista', async () => { await page.fill('input[name="AUXFECHA"]', '01/01/2000'); await navigate(() => page.click('#buscar')); }],
  ],
  estado: [
    ['lote', null, async (what) => assessPopup(what, () => page.click('form#principal button[type="submit"]'))],
  ],
  monitor: [
    ['ver', async () => navigate(() => page.click('form#principal button[type="submit"]'))],
  ],
  peticiones: [
    ['ver', async () => navigate(() => page.click('form#principal button[type="submit"]'))],
    ['nueva', async () => navigate(() => page.click('button:has-text("Nueva solicitud")'))],
    ['buscar-solicitudes', async (what) => {
      await navigate(() => page.click('button:has-text("Buscar solicitudes")'));
      await assess(`${what} (search form)`);
      await navigate(() => page.click('form#principal button[type="submit"]'));
    }],
    ['volante', async (what) => {
      await navigate(() => page.click('button:has-text("Volante")'));
      await assess(`${what} (request sheet)`);
      await shot(`${what} (request sheet)`);
      await navigate(() => page.click('button:has-text("Grabar la solicitud")'));
    }],
    ['buscar-paciente', async () => {
      await page.fill('#PIDH', '100001');
      await navigate(() => page.click('button:has-text("Buscar paciente")'));
    }],
  ],
  catalogo: [
    ['GLUCOSA', async () => { await page.fill('#BUSCADOR', 'GLUCOSA'); await navigate(() => page.click('form#principal button')); }],
    ['HB', async () => { await page.fill('#BUSCADOR', 'HB'); await navigate(() => page.click('form#principal button')); }],
    ['vacia', async () => { await page.fill('#BUSCADOR', ''); await navigate(() => page.click('form#principal button')); }],
  ],
  usuarios: [
    ['grabar', async () => navigate(() => page.click('input[name="MODIFICAR"]'))],
  ],
  grupos: [
    ['grabar', async () => navigate(() => page.click('form#principal button[type="submit"]'))],
  ],
};

// Every entry of the menu of the logged-in user, and the buttons of its page.
async function walkMenu(who) {
  const entry = (i) => page.locator('table.menu td.letramenu').nth(i);
  const labels = await page.locator('table.menu td.letramenu').allInnerTexts();
  must(labels.length > 0, `${who}: menu rows by the user's rights`);
  for (let i = 0; i < labels.length; i += 1) {
    const what = `${who} / ${labels[i].trim()}`;
    // The label opens its entry as the icon does.
    await navigate(() => entry(i).click());
    const kind = await pagina();
    check(kind !== '' && kind !== 'menu', `${what}: the label opens its page (${kind})`);
    await assess(what);
    await shot(what);
    const steps = PAGE_STEPS[kind] || [];
    for (let s = 0; s < steps.length; s += 1) {
      const [name, act, special] = steps[s];
      const sub = `${what} / ${name}`;
      if (s > 0) {
        if (await pagina() !== 'menu') await backToMenu(sub);
        await navigate(() => entry(i).click());
      }
      if (special) {
        await special(sub);
        continue;
      }
      await act(sub);
      await assess(sub);
      await shot(sub);
      if (await pagina() === 'error') await errorPageLeadsToMenu(sub);
    }
    if (await pagina() !== 'menu') await backToMenu(what);
  }
}

// From the menu: a list of several pages by service (no dates: the last 180
// days), the next and previous page links (posted, no session id in the
// address), and the CSV of the page, downloaded and read back.
async function listWalk() {
  await Promise.all([page.waitForNavigation(), page.click('input[onclick="return check(1)"]')]);
  must(await pagina() === 'consulta', 'the consultation form');
  await page.fill('input[name="AUXFECHA"]', '');
  await page.fill('input[name="FECHA2"]', '');
  await page.fill('input[name="DEMOS"]', 'MI');
  await Promise.all([page.waitForNavigation(), page.click('#buscar')]);
  must(await pagina() === 'lista', 'list by service');
  const filas = async () => page.locator('table.listado tr.impar, table.listado tr.par').count();
  check(await filas() === 20, 'first page holds 20 analyses');
  must(await page.locator('a[title="Siguientes"]').count() === 1, 'next-page link');
  check(await page.locator('a[title="Anteriores"]').count() === 0, 'no previous-page link on the first page');
  await shot('lista-pagina1');
  await Promise.all([page.waitForNavigation(), page.click('a[title="Siguientes"]')]);
  must(await pagina() === 'lista', 'second page');
  check(await filas() > 0 && await filas() <= 20, 'second page holds the next analyses');
  check(await page.locator('a[title="Anteriores"]').count() === 1, 'previous-page link on the second page');
  check(!page.url().includes('SESIONID') && !(await page.content()).includes('SESIONID=2'),
    'no session id in the address or in a link');
  await shot('lista-pagina2');
  const [descarga] = await Promise.all([page.waitForEvent('download'), page.click('a.csv')]);
  const fs = await import('node:fs');
  const bytes = fs.readFileSync(await descarga.path());
  const texto = bytes.toString('latin1');
  check(texto.startsWith('"N\u00ba Historia","Nombre","E","An\u00e1lisis","Fecha"'), 'CSV header in Windows-1252');
  const lineas = texto.split('\r\n').filter((l) => l);
  check(lineas.length === 1 + await filas(), 'CSV holds the analyses of the page');
  check(!texto.replace(/\r\n/g, '').includes('\n'), 'CSV lines end with CR LF');
  check(descarga.suggestedFilename() === 'analisis.csv', 'CSV download name');
}

// The site's database (SQLite), read and prepared with the sqlite3 tool.
function sql(statement) {
  return execFileSync('sqlite3', [path.join(siteDir, 'db', 'lab.db'), statement], { encoding: 'latin1' }).trim();
}
function run(cmd, args) {
  try {
    return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    return `${e.stdout || ''}${e.stderr || ''}FAILED`;
  }
}
// Files the reports may leave in the published and the temporary folder.
function restos() {
  return ['pdf', 'tmp'].flatMap((d) => fs.readdirSync(path.join(siteDir, d)).map((f) => `${d}/${f}`)).sort().join(' ');
}
// The program removes the sent file once the answer is out, which may be a
// moment after the browser has it all: the files that were not there before
// and are still there when that moment is over. (A file of an earlier answer
// may still be going away when the list before is taken.)
async function restosTras(antes) {
  const previos = new Set(antes.split(' '));
  const nuevos = () => restos().split(' ').filter((f) => f && !previos.has(f)).join(' ');
  for (let i = 0; i < 100 && nuevos() !== ''; i += 1) await page.waitForTimeout(100);
  return nuevos();
}

// A click that asks for a report: the new window it opens and the answer it got.
async function pideInforme(click) {
  const n = informes.length;
  const [ventana] = await Promise.all([page.waitForEvent('popup'), click()]);
  watch(ventana);
  await ventana.waitForLoadState();
  for (let i = 0; i < 200 && informes.length === n; i += 1) await page.waitForTimeout(50);
  must(informes.length > n, 'the report request got an answer');
  return { ventana, answer: informes[informes.length - 1] };
}

// The answer is the report: a PDF in the new window under its download name,
// clean for qpdf, saved to the artefacts with a picture of its first page.
async function esPdf(what, { ventana, answer }, nombre, fichero = nombre) {
  const tipo = await ventana.evaluate(() => document.contentType);
  must(answer.headers['content-type'] === 'application/pdf' && answer.body.subarray(0, 5).toString() === '%PDF-' &&
       tipo === 'application/pdf', `${what}: the new window shows the PDF`);
  check(answer.headers['content-disposition'] === `filename="${nombre}"`, `${what}: download name ${nombre}`);
  const pdf = path.join(artefacts, fichero);
  fs.writeFileSync(pdf, answer.body);
  check(!run('qpdf', ['--check', pdf]).includes('FAILED'), `${what}: qpdf --check is clean`);
  run('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', '-singlefile', pdf, pdf.replace(/\.pdf$/, '-pagina1')]);
  await ventana.close();
  return { texto: run('pdftotext', ['-layout', pdf, '-']), paginas: Number((/Pages:\s+(\d+)/.exec(run('pdfinfo', [pdf])) || [])[1]) };
}

// A report that is refused: the error page with the page header in the new
// window, no PDF, no print recorded, no file left.
async function rechazo(what, click, sid, texto) {
  const lopd = sql(`SELECT COUNT(*) FROM LOPD2 WHERE SID=${sid} AND MODULO='W'`);
  const antes = restos();
  const { ventana, answer } = await pideInforme(click);
  check(!String(answer.headers['content-type']).includes('pdf'), `${what}: no PDF`);
  check((await ventana.evaluate(() => document.body.innerText)).includes(texto), `${what}: "${texto}"`);
  check(await pagina(ventana) === 'error' && await ventana.locator('.cabecera').count() === 1,
        `${what}: the error page with the page header`);
  check(sql(`SELECT COUNT(*) FROM LOPD2 WHERE SID=${sid} AND MODULO='W'`) === lopd && await restosTras(antes) === '',
        `${what}: no print recorded, no file left`);
  await shot(what, ventana);
  await ventana.close();
}

// The name search lists patients: a patient's button leads to his analyses,
// and does so from inside a form too (its handler returns nothing: the page's
// script keeps the form from being sent instead).
async function botonPaciente(who) {
  const pid = '900020';
  const ape1 = sql(`SELECT APE1 FROM PACIENTE WHERE PID='${pid}' AND BAJA='3000-01-01 00:00:00'`);
  must(ape1 !== '', `patient ${pid} is in the demo`);
  const boton = `table.listado input[src$="/consulta.gif"][onclick="HazParametros('${pid}')"]`;
  const suAnalisis = async () => await pagina() === 'lista' &&
    (await page.locator('table.listado tr.impar td:first-child').allInnerTexts()).includes(pid);
  for (const enFormulario of [false, true]) {
    await pulsa('input[onclick="return check(1)"]');
    await page.fill('input[name="NOMBRE"]', ape1);
    await page.fill('input[name="AUXFECHA"]', '');
    await page.fill('input[name="FECHA2"]', '');
    await pulsa('#buscar');
    must(await page.locator(boton).count() === 1, `${who}: the name search lists ${pid} with his button`);
    if (enFormulario) {
      await page.evaluate(() => {
        const f = document.createElement('form');
        f.method = 'post';
        f.action = 'yrweb';
        f.innerHTML = '<input type="hidden" name="ACCION" value="MENU">';
        const t = document.querySelector('table.listado');
        t.parentNode.insertBefore(f, t);
        f.appendChild(t);
      });
    } else {
      await shot(`${who} lista de pacientes`);
    }
    await pulsa(boton);
    check(await suAnalisis(), `${who}: the patient's button${enFormulario ? ' inside a form' : ''} leads to his analyses`);
    await backToMenu('patient list');
  }
}

// A web user finds a patient's analyses in the consultation form and asks for
// the report of one from the list: the PDF holds its results and its two
// stored documents, the printed results are marked (G to H, V to I), the print
// is in the access log and nothing is left behind. A report of an analysis of
// another centre is refused.
async function informeDeUsuario(who) {
  const sid = '99201';
  const fecha = sql(`SELECT MAX(FECHA) FROM ADATOS WHERE SID=${sid}`);
  const vivas = `SID=${sid} AND FECHA=${fecha} AND BAJA='3000-01-01 00:00:00'`;
  sql(`UPDATE AVALOR SET STATUS='G' WHERE ${vivas} AND PRUEBA='GOT'`);
  const lopd = sql(`SELECT COUNT(*) FROM LOPD2 WHERE SID=${sid} AND MODULO='W'`);
  await pulsa('input[onclick="return check(1)"]');
  await page.fill('input[name="PID"]', '900020');
  await page.fill('input[name="AUXFECHA"]', '');
  await page.fill('input[name="FECHA2"]', '');
  await pulsa('#buscar');
  const antes = restos();
  const icono = page.locator(`input[src$="/pdf.gif"][onclick="return HazParametros(${sid},${fecha},'')"]`);
  must(await icono.count() === 1, `${who}: the list offers the report of ${sid}`);
  await shot(`${who} lista de informes`);
  const pdf = await esPdf(`${who} report ${sid}`, await pideInforme(() => icono.click()), `${sid}-${fecha}.pdf`);
  check(pdf.paginas === 3, `${who}: the report page and the two stored documents (${pdf.paginas} pages)`);
  const t = pdf.texto;
  check(['ORTEGA VIDAL', 'GOT (AST)', 'Gamma-glutamil transferasa', 'Fosfatasa alcalina'].every((x) => t.includes(x)),
        `${who}: pdftotext shows the patient and the results`);
  check(t.indexOf('Documento adjunto de GOT') > t.indexOf('GOT (AST)') &&
        t.indexOf('Documento adjunto de GGT') > t.indexOf('Documento adjunto de GOT'),
        `${who}: the raw and the Base64 document follow the report in result order`);
  check(sql(`SELECT GROUP_CONCAT(PRUEBA||':'||STATUS, ' ') FROM (SELECT PRUEBA, STATUS FROM AVALOR WHERE ${vivas} ORDER BY PRUEBA)`) ===
        'FA:I GGT:I GOT:H GPT:I', `${who}: printed results are marked (G to H, V to I)`);
  check(Number(sql(`SELECT COUNT(*) FROM LOPD2 WHERE SID=${sid} AND MODULO='W'`)) === Number(lopd) + 1 &&
        sql(`SELECT QUIEN||' '||FECHA FROM LOPD2 WHERE SID=${sid} AND MODULO='W' ORDER BY CUANDO DESC LIMIT 1`).endsWith(` ${fecha}`),
        `${who}: one access-log row for the print`);
  const quedan = await restosTras(antes);
  check(quedan === '', `${who}: nothing left in pdf/ or tmp/ (${quedan || 'none'})`);
  const fuera = sql("SELECT SID||','||FECHA FROM ADATOS WHERE DEMO0='C02' AND BLOQUEADO='0' AND " +
                    "BAJA='3000-01-01 00:00:00' ORDER BY SID LIMIT 1");
  await rechazo(`${who} report of another centre`, () => page.evaluate((f) => HazParametros(...f.split(','), ''), fuera),
                fuera.split(',')[0], 'Acceso denegado al análisis');
}

// The list row of an analysis with stored documents links each of them: the
// link of the GGT document opens that document, a PDF, in a new window.
async function documentoDeUsuario(who) {
  const sid = '99201';
  const fecha = sql(`SELECT MAX(FECHA) FROM ADATOS WHERE SID=${sid}`);
  const suyos = page.locator(`a.documento[href^="?accion=PDF&XSID=${sid}&XFECHA=${fecha}&"]`);
  check(await suyos.count() === 2, `${who}: the list row of ${sid} links its two stored documents`);
  const enlace = page.locator(`a.documento[href="?accion=PDF&XSID=${sid}&XFECHA=${fecha}&PRUEBA=GGT"]`);
  must(await enlace.count() === 1, `${who}: the link of the stored document GGT of ${sid}`);
  const pdf = await esPdf(`${who} stored document GGT of ${sid}`, await pideInforme(() => enlace.click()),
                          `${sid}-${fecha}.pdf`, `documento-${sid}-GGT.pdf`);
  check(pdf.paginas === 1 && pdf.texto.includes('Documento adjunto de GGT'),
        `${who}: the stored document GGT, decoded from Base64 (${pdf.paginas} page)`);
  const fuera = sql("SELECT D.SID||','||D.FECHA||','||D.PRUEBA FROM DOCUMENTOS D JOIN ADATOS A ON A.SID=D.SID AND " +
                    "A.FECHA=D.FECHA WHERE A.DEMO0='C02' AND A.BAJA='3000-01-01 00:00:00' AND " +
                    "D.BAJA='3000-01-01 00:00:00' ORDER BY D.SID LIMIT 1");
  must(fuera !== '', 'the demo has a stored document of another centre');
  const [otro] = fuera.split(',');
  await rechazo(`${who} stored document of another centre`,
                () => page.evaluate(([x, d, t]) => envia('PDF', { XSID: x, XFECHA: d, PRUEBA: t }, true), fuera.split(',')),
                otro, 'Acceso denegado al análisis');
}

// A patient asks for the report of one of his analyses from his list, then,
// by hand, for another patient's.
async function informeDePaciente() {
  const icono = page.locator('input[src$="/pdf.gif"]').first();
  must(await icono.count() === 1, `patient ${patientId}: his list offers his reports`);
  const [, sid, fecha] = /HazParametros\((\d+),(\d+),/.exec(await icono.getAttribute('onclick'));
  check(sql(`SELECT PID FROM ADATOS WHERE SID=${sid} AND FECHA=${fecha}`) === patientId, `patient ${patientId}: the analysis is his`);
  const pdf = await esPdf(`patient ${patientId} report ${sid}`, await pideInforme(() => icono.click()), `${sid}-${fecha}.pdf`);
  check(pdf.paginas >= 1 && pdf.texto.includes(`Historia: ${patientId}`) && pdf.texto.includes(`Análisis ${sid} del`),
        `patient ${patientId}: the report of his analysis`);
  const otro = sql("SELECT SID||','||FECHA FROM ADATOS WHERE SID=99201 ORDER BY FECHA DESC LIMIT 1");
  await rechazo(`patient ${patientId} report of another patient`,
                () => page.evaluate((f) => HazParametros(...f.split(','), ''), otro), '99201', 'Acceso denegado al análisis');
}

// A user of a group that may not see reports has no report buttons in his
// list, and a report asked for by hand is refused.
async function informeSinDerecho(usr, pwd) {
  must(await entra(usr, pwd), `${usr} logs in`);
  await pulsa('input[onclick="return check(1)"]');
  await page.fill('input[name="PID"]', '900020');
  await page.fill('input[name="AUXFECHA"]', '');
  await page.fill('input[name="FECHA2"]', '');
  await pulsa('#buscar');
  check(await page.locator('table.listado tr.impar, table.listado tr.par').count() > 0 &&
        await page.locator('input[src$="/pdf.gif"]').count() === 0, `${usr}: his list has no report buttons`);
  check(await page.locator('a.documento').count() === 0, `${usr}: nor links to stored documents`);
  const f = sql('SELECT MAX(FECHA) FROM ADATOS WHERE SID=99201');
  await rechazo(`${usr} report without the right`, () => page.evaluate((d) => HazParametros(99201, d, ''), f),
                '99201', 'Acceso denegado a los informes');
}

// An error page inside a session: its "Volver al inicio" leads to the menu.
// A user of a group fills the request sheet, adds a test from the catalogue window,
// saves, finds the request in the lists and reopens it.
async function solicitud(who) {
  await navigate(() => page.evaluate(() => envia('HOJACITAV')));
  must(await page.locator('form#principal input[name="APE1"]').count() === 1, `${who}: the request sheet has its fields`);
  const apellido = `PRUEBA${Date.now() % 100000}`;
  await page.fill('form#principal input[name="PID"]', '100001');
  await page.fill('form#principal input[name="APE1"]', apellido);
  await page.fill('form#principal input[name="NOMBRE"]', 'NAVEGADOR');
  await page.check('form#principal input[name="PRU-GLU"]');
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('input[alt="Añadir Pruebas"]')]);
  watch(popup);
  await popup.waitForLoadState();
  await popup.fill('#BUSCADOR', 'COL');
  await Promise.all([popup.waitForNavigation(), popup.click('form#principal button')]);
  must(await popup.locator('input[name="PRU-COL"]').count() === 1, `${who}: the catalogue window offers COL`);
  await popup.check('input[name="PRU-COL"]');
  await shot(`${who} catalogue window`, popup);
  await anadeYCierra(popup);
  await page.waitForSelector('form#principal input[name="PRU-COL"]', { state: 'attached' });
  must(await page.locator('form#principal input[name="PRU-COL"]').count() === 1,
       `${who}: the test chosen in the catalogue window is on the sheet`);
  await shot(`${who} request sheet filled`);
  await navigate(() => page.click('button:has-text("Grabar la solicitud")'));
  check(await pagina() === 'peticiones', `${who}: the save leads to the request list`);
  check((await page.textContent('p.error')).trim() === '', `${who}: the save reports no error`);
  await assess(`${who} request saved`);
  await navigate(() => page.locator('input[alt^="Consulta Solicitudes"]').first().click());
  const fila = page.locator(`tr:has(td:has-text("${apellido}"))`);
  must(await fila.count() === 1, `${who}: the saved request is in the request search`);
  await shot(`${who} request found`);
  await navigate(() => fila.locator('input[type="image"]').click());
  check(await page.inputValue('input[name="APE1"]') === apellido, `${who}: the reopened request shows its patient`);
  check(await page.locator('input[id="COD-GLU"]:checked').count() === 1 &&
        await page.locator('input[id="COD-COL"]:checked').count() === 1,
        `${who}: the reopened request shows the test of the sheet and the one from the catalogue`);
  await shot(`${who} request reopened`);
}

// The catalogue by name, in any case and by its beginning, and by a section
// of the tree: the demo's glucose is found; a search without hits says so.
async function catalogo(who) {
  await navigate(() => page.evaluate(() => envia('CATALOGOL')));
  const codigos = async () => page.locator('table.listado tr.impar td:nth-child(3), table.listado tr.par td:nth-child(3)').allInnerTexts();
  for (const texto of ['Glucosa', 'glucosa', 'gluc']) {
    await page.fill('#BUSCADOR', texto);
    await navigate(() => page.click('form#principal button'));
    const hits = await codigos();
    check(hits.includes('GLU'), `${who}: catalogue search "${texto}" finds GLU (${hits.length} tests)`);
  }
  await shot(`${who} catalogo gluc`);
  await page.fill('#BUSCADOR', 'XQXQXQ');
  await navigate(() => page.click('form#principal button'));
  check((await page.textContent('table.listado')).includes('Ninguna prueba coincide con la búsqueda'),
        `${who}: a catalogue search without hits says so`);
  await page.fill('#BUSCADOR', '');
  await navigate(() => page.click('form#principal button'));
  const boton = page.locator('input[alt="Búsqueda en Bioquímica"]');
  must(await boton.count() === 1 && await boton.isVisible(), `${who}: the section tree offers "Búsqueda en Bioquímica"`);
  await navigate(() => boton.click());
  const seccion = await codigos();
  check(seccion.includes('GLU') && seccion.includes('CREA'), `${who}: the section Bioquímica lists its tests (${seccion.length})`);
  await shot(`${who} catalogo bioquimica`);
  // A test code in the list opens its help: reference values in words, no broken picture.
  const [ayuda] = await Promise.all([page.waitForEvent('popup'), page.evaluate(() => verprueba('GLU'))]);
  watch(ayuda);
  await ayuda.waitForLoadState('load');
  const textoAyuda = await ayuda.evaluate(() => document.body.innerText);
  check(!textoAyuda.includes('\\'), `${who}: the test help shows no raw reference string`);
  check(/70\D+110/.test(textoAyuda) || /\d+(,\d+)?\s*-\s*\d+/.test(textoAyuda), `${who}: the test help shows the reference values`);
  // Every picture of the page is there (fetched: an image input has no natural size).
  const rotas = await ayuda.evaluate(async () => {
    const malas = [];
    for (const i of document.querySelectorAll('img, input[type="image"]')) {
      const a = i.getAttribute('src') ? await fetch(i.src).catch(() => null) : null;
      if (!a || !a.ok || !(a.headers.get('content-type') || '').startsWith('image/')) malas.push(i.getAttribute('src') || '(none)');
    }
    return malas;
  });
  check(rotas.length === 0, `${who}: the test help has no broken picture ${rotas.join(' ')}`);
  await shot(`${who} ayuda GLU`, ayuda);
  await ayuda.close();
}

// The catalogue's section tree by keyboard: a branch's button takes the
// focus and Enter on it shows its sections and says so; pressed again it
// hides them.
async function seccionesPorTeclado(who) {
  await navigate(() => page.evaluate(() => envia('CATALOGOL')));
  const boton = page.locator('button.nivel[aria-label="Secciones de Bioquímica"]');
  const ramas = page.locator('tr[data-grupo="BIO"]');
  must(await boton.count() === 1 && await ramas.count() > 0, `${who}: the section Bioquímica has a button for its sections`);
  check(!(await ramas.first().isVisible()), `${who}: the sections of Bioquímica start hidden`);
  await boton.focus();
  check(await boton.evaluate((b) => b === document.activeElement && b.tabIndex >= 0), `${who}: the button takes the keyboard's focus`);
  await page.keyboard.press('Enter');
  check(await ramas.first().isVisible() && await boton.getAttribute('aria-expanded') === 'true',
        `${who}: Enter on the button shows the sections of Bioquímica and says so`);
  await page.keyboard.press('Enter');
  check(!(await ramas.first().isVisible()) && await boton.getAttribute('aria-expanded') === 'false',
        `${who}: Enter again hides them`);
}

// The request sheet saved after its "Añadir pruebas" window was only opened
// and closed: the page says saved and the request is in the list.
async function solicitudTrasVentana(who) {
  await navigate(() => page.evaluate(() => envia('HOJACITAV')));
  const apellido = `VENTANA${Date.now() % 100000}`;
  await page.fill('form#principal input[name="PID"]', '100002');
  await page.fill('form#principal input[name="APE1"]', apellido);
  await page.check('form#principal input[name="PRU-GLU"]');
  const [popup] = await Promise.all([page.waitForEvent('popup'), page.click('input[alt="Añadir Pruebas"]')]);
  await popup.waitForLoadState();
  await popup.close();
  await navigate(() => page.click('button:has-text("Grabar la solicitud")'));
  const aviso = (await page.textContent('p.aviso')).trim();
  check(/^Solicitud \S+ grabada$/.test(aviso), `${who}: the save after the catalogue window says "${aviso}"`);
  await shot(`${who} solicitud grabada`);
  await navigate(() => page.locator('input[alt^="Consulta Solicitudes"]').first().click());
  check(await page.locator(`tr:has(td:has-text("${apellido}"))`).count() === 1,
        `${who}: the request saved after the catalogue window is in the list`);
  await shot(`${who} solicitud en la lista`);
  // The same form posted again is refused, and says so.
  await page.goBack();
  await page.goBack();
  const [again] = await Promise.all([page.waitForNavigation(), page.reload()]).catch(() => [null]);
  if (again) {
    const texto = await page.evaluate(() => document.body.innerText);
    check(!/Solicitud \S+ grabada/.test(texto), `${who}: a form sent again does not say saved`);
  }
}

// A centre's dispatch status lists its days, and the day batch of complete
// reports comes back as one PDF.
async function envios(who) {
  await navigate(() => page.evaluate(() => envia('ESTADO')));
  const filas = page.locator('table.listado tr:has(input[alt^="Informes Completos"])');
  const dias = await filas.count();
  check(dias > 0, `${who}: "Estado de los envíos" lists days with complete reports (${dias})`);
  await shot(`${who} estado de los envios`);
  if (!dias) return;
  const onclick = await filas.first().locator('input[alt^="Informes Completos"]').getAttribute('onclick');
  const dia = (onclick.match(/HazParametros\((\d+),'C'/) || [])[1];
  const r = await page.evaluate(async (fecha) => {
    const body = new URLSearchParams({ ACCION: 'INFORMEC', FECHA: fecha, ESTADO: 'C', SESIONID: campoSesion('SESIONID') });
    const a = await fetch('yrweb', { method: 'POST', body });
    return { type: a.headers.get('content-type') || '', bytes: Array.from(new Uint8Array(await a.arrayBuffer())) };
  }, dia);
  const pdf = Buffer.from(r.bytes);
  check(r.type.includes('pdf') && pdf.subarray(0, 5).toString() === '%PDF-', `${who}: the day batch of ${dia} is a PDF`);
  const file = path.join(artefacts, `lote-${who}-${dia}.pdf`);
  fs.writeFileSync(file, pdf);
  const texto = run('pdftotext', [file, '-']);
  check(!texto.endsWith('FAILED') && texto.includes('Historia'), `${who}: the day batch holds reports`);
  run('pdftoppm', ['-png', '-r', '50', '-f', '1', '-l', '1', file, path.join(artefacts, `lote-${who}-${dia}`)]);
}

// A patient's pages: his name in the header, a menu that leads to his list,
// the evolution of his results; a wrong password in words a patient reads,
// the same whether the patient exists or not.
async function paciente() {
  const nombre = sql(`SELECT NOMBRE FROM PACIENTE WHERE PID='${patientId}' AND BAJA='3000-01-01 00:00:00'`);
  check(nombre !== '' && (await page.textContent('.cabecera')).includes(nombre), `patient ${patientId}: the header shows his name`);
  await navigate(() => page.click('.cabecera label.menu span'));
  const opciones = await page.locator('table.menu td.letramenu').allInnerTexts();
  check(opciones.includes('Mis análisis'), `patient ${patientId}: the menu offers his analyses (${opciones.join(', ')})`);
  await shot('paciente-menu');
  await navigate(() => page.locator('table.menu td.letramenu').first().click());
  check(await pagina() === 'lista' && await page.locator('table.listado tr.impar').count() > 0,
        `patient ${patientId}: "Mis análisis" leads to his list`);
  const evo = page.locator('p.evolucion button');
  must(await evo.isVisible(), `patient ${patientId}: his list offers the evolution of his results`);
  const [ventana] = await Promise.all([page.waitForEvent('popup'), evo.click()]);
  await ventana.waitForLoadState('load');
  check(await ventana.evaluate(() => [...document.styleSheets].some((s) => (s.href || '').endsWith('estilo.css'))),
        `patient ${patientId}: the evolution page has the style sheet`);
  check(await ventana.locator('button:has-text("Menú principal")').count() === 1, `patient ${patientId}: the evolution page has a way back`);
  await shot('paciente-evolucion', ventana);
  await ventana.close();
  const textos = [];
  for (const pid of [patientId, '999999999']) {
    await page.goto(start);
    const f = page.locator('form:has(input[name="ACCION"][value="PACIENTE"])');
    await f.locator('input[name="PID"]').fill(pid);
    await f.locator('input[name="PWD"]').fill('MAL-CLAVE');
    await navigate(() => f.locator('button[type="submit"]').click());
    textos.push(await page.evaluate(() => document.body.innerText));
  }
  check(textos[0].includes('no son correctos') && !textos[0].includes('Sin permiso'), 'a wrong patient password says so in plain words');
  check(textos[0] === textos[1], 'the answer is the same whether the patient exists or not');
  await shot('paciente-clave-erronea');
}

// The portal from the start page: a registration whose confirmation mail
// arrives at the demo's sink with a link to the port served, the account
// confirmed and logged in, its list with heads and a way out; a remote account
// whose service is not there says so.
async function portal() {
  await page.goto(start);
  must(await page.locator('form:has(input[name="ACCION"][value="ACCESOWEB"])').count() === 1, 'the start page links the patient portal');
  const [pid, codigo] = sql("SELECT PID, PWD FROM PACIENTE WHERE PWD<>'' AND BAJA='3000-01-01 00:00:00' " +
    "AND PID NOT IN (SELECT dni FROM WEBDniAcceso) ORDER BY PID LIMIT 1").split('|');
  must(pid && codigo, 'a patient with an access code and no portal account');
  const buzon = path.join(siteDir, 'correo', 'new');
  const antes = fs.existsSync(buzon) ? fs.readdirSync(buzon).length : 0;
  await page.click('summary:has-text("Crear una cuenta")');
  const r = page.locator('form:has(input[name="ACCION"][value="REGISTROWEB"])');
  await r.locator('input[name="USR"]').fill(pid);
  await r.locator('input[name="CODE"]').fill(codigo);
  await r.locator('input[name="PWD"]').fill('Portal-2024');
  await r.locator('input[name="EMAIL"]').fill('paciente@example.org');
  await navigate(() => r.locator('button[type="submit"]').click());
  await shot('portal-registro');
  let correo = '';
  for (let i = 0; i < 50 && !correo; i += 1) {
    const nuevos = fs.existsSync(buzon) ? fs.readdirSync(buzon) : [];
    if (nuevos.length > antes) correo = fs.readFileSync(path.join(buzon, nuevos.sort().pop()), 'latin1');
    else await page.waitForTimeout(200);
  }
  must(correo !== '', 'the confirmation mail reaches the demo\'s mail sink');
  // The body as sent: Base64 or quoted-printable.
  const corte = correo.search(/\r?\n\r?\n/);
  const cuerpo = correo.slice(corte).trim();
  const plano = (/Content-Transfer-Encoding:\s*base64/i.test(correo.slice(0, corte))
    ? Buffer.from(cuerpo.replace(/\s+/g, ''), 'base64').toString('latin1')
    : cuerpo.replace(/=\r?\n/g, '').replace(/=3D/g, '=')).replace(/&amp;/g, '&');
  const enlace = (plano.match(/https?:\/\/[^"\s<>]+CONFIRMADNI[^"\s<>]*/) || [])[0] || '';
  check(enlace.startsWith(`${base}/cgi-bin/yrweb?`), `the mail's link follows the port served (${enlace.slice(0, 40)})`);
  fs.writeFileSync(path.join(artefacts, 'correo-confirmacion.eml'), correo, 'latin1');
  await page.goto(enlace);
  check((await page.evaluate(() => document.body.innerText)).includes('activada'), 'the link of the mail confirms the account');
  await shot('portal-confirmada');
  await page.goto(start);
  const e = page.locator('form:has(input[name="ACCION"][value="ACCESOWEB"])');
  await e.locator('input[name="USR"]').fill(pid);
  await e.locator('input[name="PWD"]').fill('Portal-2024');
  await navigate(() => e.locator('button[type="submit"]').click());
  const cabeza = await page.locator('tr.cablistado').innerText().catch(() => '');
  check(cabeza.includes('Centro') && cabeza.includes('Servicio'), 'the portal list has heads for centre and service');
  check(await page.locator('button:has-text("Salir")').count() === 1, 'the portal list has a way out');
  await shot('portal-lista');
  await navigate(() => page.click('button:has-text("Salir")'));
  check(await page.locator('form input[name="ACCION"][value="ACCESOWEB"]').count() === 1, 'the way out leads to the start page');
  check((await page.evaluate(() => document.body.innerText)).includes('su sesión está cerrada'),
        'the way out of the portal says that the session is closed');
  const e2 = page.locator('form:has(input[name="ACCION"][value="ACCESOWEB"])');
  await e2.locator('input[name="USR"]').fill('R1000001X');
  await e2.locator('input[name="PWD"]').fill('REMOTO1');
  await navigate(() => e2.locator('button[type="submit"]').click());
  check((await page.evaluate(() => document.body.innerText)).includes('no responde'),
        'a remote account whose service is not there says so');
  await shot('portal-remoto-sin-servicio');
}

// Pages that the walk meets on no road: a verification link that is not the
// laboratory's, the portal's answers to an unknown account, a wrong password
// and a bad e-mail address, and an option that the program does not have.
// Each is assessed for accessibility and markup like every other page.
async function paginasSueltas() {
  await page.goto(`${start}?ID=NOEXISTE&K=0`);
  check((await page.evaluate(() => document.body.innerText)).trim() !== '', 'a verification link that is not genuine answers a page');
  await shot('verificacion-falsa');
  const portal = async (accion, campos, nombre) => {
    await page.goto(start);
    await navigate(() => page.evaluate(([a, c]) => {
      const f = document.createElement('form');
      f.method = 'post';
      f.action = 'yrweb';
      for (const [n, v] of Object.entries({ ACCION: a, ...c })) {
        const i = document.createElement('input');
        i.type = 'hidden';
        i.name = n;
        i.value = v;
        f.appendChild(i);
      }
      document.body.appendChild(f);
      f.submit();
    }, [accion, campos]));
    check(!(await page.content()).includes('[DNI]'), `${nombre}: the portal's page is filled`);
    await shot(nombre);
  };
  await portal('ACCESOWEB', { USR: '99999999Z', PWD: 'x' }, 'portal-no-registrado');
  const cuenta = sql('SELECT dni FROM WEBDniAcceso ORDER BY dni LIMIT 1');
  if (cuenta) await portal('ACCESOWEB', { USR: cuenta, PWD: 'Mala-clave-1' }, 'portal-clave-erronea');
  await portal('REGISTROWEB', { USR: '99999999Z', CODE: 'x', PWD: 'Portal-2024', EMAIL: 'sin-arroba' }, 'portal-correo-erroneo');
  must(await entra('MED1', users.find(([c]) => c === 'MED1')[1]), 'MED1 logs in again');
  await navigate(() => page.evaluate(() => envia('NOEXISTE')));
  await shot('opcion-inexistente');
}

// The verification link of a report's QR code: a page with the site's style
// sheet and a way to the start page (the demo's link names port 8080: the
// port served here takes its place).
async function verificacion(nombre) {
  const pdf = path.join(artefacts, nombre);
  const png = path.join(artefacts, 'qr');
  run('pdftoppm', ['-png', '-r', '300', '-f', '1', '-l', '1', pdf, png]);
  const imagen = fs.readdirSync(artefacts).find((f) => f.startsWith('qr') && f.endsWith('.png'));
  const texto = imagen ? run('zbarimg', ['-q', '--raw', path.join(artefacts, imagen)]).trim() : '';
  const enlace = texto.replace(/^https?:\/\/127\.0\.0\.1:\d+/, base);
  must(enlace.startsWith(`${base}/cgi-bin/yrweb?`), `the report's QR code holds the verification link (${texto.slice(0, 40)})`);
  const v = await context.newPage();
  watch(v);
  await v.goto(enlace);
  check((await v.evaluate(() => document.body.innerText)).includes('Informe verificado'), 'the verification page says the report is genuine');
  check(await v.evaluate(() => [...document.styleSheets].some((s) => (s.href || '').endsWith('estilo.css'))),
        'the verification page has the style sheet');
  check(await v.locator('a[href="yrweb"]').count() === 1, 'the verification page leads to the start page');
  await shot('verificacion', v);
  await v.close();
}

// A group condition with a text in single quotes: the message says where,
// the form keeps what was typed; in double quotes it is saved and says so.
async function condicionDeGrupo() {
  await page.goto(start);
  must(await entra('ADMIN', process.env.YR_ADMIN_PASSWORD), 'administrator reaches the menu');
  await pulsa('input[onclick="return check(6)"]');
  await pulsa('table.listado input[alt="Crear Grupo"]');
  check((await page.textContent('form#principal')).includes('entre comillas dobles'), 'the group form says texts go in double quotes');
  await page.fill('input[name="CODIGO"]', 'WEBQ');
  await page.fill('input[name="DESCRIPCION"]', 'Grupo de comillas');
  await page.fill('input[name="XCLAVE1"]', 'q1');
  await page.fill('input[name="XCLAVE2"]', 'q2');
  await page.fill('input[name="CONDICION"]', 'DEMO0="C01"');
  await pulsa('form#principal button[type="submit"]');
  check((await page.textContent('p.error')).includes('Las claves no coinciden'), 'mismatched passwords say they do not match');
  await page.fill('input[name="XCLAVE1"]', 'q1');
  await page.fill('input[name="XCLAVE2"]', 'q1');
  await page.fill('input[name="CONDICION"]', "DEMO0='C01'");
  await pulsa('form#principal button[type="submit"]');
  const error = (await page.textContent('p.error')).trim();
  check(/posición \d+/.test(error), `a condition error says where (${error})`);
  check(await page.inputValue('input[name="DESCRIPCION"]') === 'Grupo de comillas' &&
        await page.inputValue('input[name="CONDICION"]') === "DEMO0='C01'", 'the form keeps what was typed');
  await shot('grupo-condicion-erronea');
  await page.fill('input[name="XCLAVE1"]', 'q1');
  await page.fill('input[name="XCLAVE2"]', 'q1');
  await page.fill('input[name="CONDICION"]', 'DEMO0="C01"');
  await pulsa('form#principal button[type="submit"]');
  check((await page.textContent('p.aviso')).trim() === 'Grupo WEBQ grabado', 'the group save says it was saved');
  await shot('grupo-grabado');
}

// A new request from a patient's page: the form opens with the patient, the
// save stores him and the test chosen, and both lists show the request (the
// request search with his name, his page with its tests).
async function solicitudParaPaciente(who) {
  const pid = '900003';
  const [ape1, nombre] = sql(`SELECT APE1, NOMBRE FROM PACIENTE WHERE PID='${pid}' AND BAJA='3000-01-01 00:00:00'`).split('|');
  await navigate(() => page.evaluate(() => envia('PETICIONL')));
  await page.fill('#PIDH', pid);
  await navigate(() => page.click('button:has-text("Buscar paciente")'));
  await navigate(() => page.click('button:has-text("Nueva solicitud para este paciente")'));
  check(await page.inputValue('form#principal input[name="PID"]') === pid &&
        await page.inputValue('input[name="APE1"]') === ape1 && await page.inputValue('input[name="NOMBRE"]') === nombre,
        `${who}: "Nueva solicitud para este paciente" opens the form with ${pid} ${ape1}, ${nombre}`);
  must(await page.locator('input[id="COD-GLU"]').count() === 1, `${who}: the new request offers the group's test GLU`);
  await page.check('input[id="COD-GLU"]');
  await shot(`${who} nueva solicitud del paciente`);
  await navigate(() => page.click('button:has-text("Grabar la solicitud")'));
  const aviso = (await page.textContent('p.aviso')).trim();
  const loc = (/^Solicitud (\S+) grabada$/.exec(aviso) || [])[1] || '';
  must(loc !== '', `${who}: the request for the patient says saved (${aviso})`);
  check(sql(`SELECT PID||' '||APE1||' '||PRUEBAS FROM BUZON WHERE LOCALIZADOR='${loc}'`) === `${pid} ${ape1} +GLU\\`,
        `${who}: the request ${loc} is stored with its patient and its test`);
  await navigate(() => page.locator('input[alt^="Consulta Solicitudes"]').first().click());
  const fila = page.locator(`table.listado tr:has(td:has-text("${loc}"))`);
  check(await fila.count() === 1 && (await fila.innerText()).includes(pid) && (await fila.innerText()).includes(ape1),
        `${who}: the request search lists ${loc} with its patient`);
  await shot(`${who} solicitud del paciente en la lista`);
  await navigate(() => page.evaluate(() => envia('PETICIONL')));
  await page.fill('#PIDH', pid);
  await navigate(() => page.click('button:has-text("Buscar paciente")'));
  // The locator goes into the script string with its "_" escaped.
  const suya = page.locator(`table.listado tr:has(input[onclick*="${loc.split('_').pop()}"])`);
  check(await suya.count() === 1 && await suya.locator('span.pruebas:has-text("GLU")').count() === 1,
        `${who}: the patient's page lists the request ${loc} with its test GLU`);
  await shot(`${who} solicitudes del paciente`);
}

// The request sheet in a 1200-pixel window fits it, its logo covers no
// label, and a section opened in the "Otras pruebas" window keeps the
// window's check boxes; the test added shows on the sheet before it is saved
// and is saved with it.
async function hojaYVentana(who) {
  await page.setViewportSize({ width: 1200, height: 800 });
  await navigate(() => page.evaluate(() => envia('HOJACITAV')));
  const modelo = (await page.locator('select[name="FORMULARIO"] option').allInnerTexts()).join('|');
  check(modelo.trim() !== '' && await page.locator('.hoja input[name="APE1"]').count() === 1,
        `${who}: the Volante offers its model (${modelo}) and draws its sheet`);
  const ancho = await page.evaluate(() => document.documentElement.scrollWidth);
  check(ancho <= 1200, `${who}: the sheet fits a 1200-pixel window (${ancho} px)`);
  const tapa = await page.evaluate(() => {
    const logo = document.querySelector('.hoja img').getBoundingClientRect();
    return [...document.querySelectorAll('.hoja span')].filter((s) => /historia|nacimiento/.test(s.textContent)).some((s) => {
      const r = s.getBoundingClientRect();
      return r.left < logo.right && logo.left < r.right && r.top < logo.bottom && logo.top < r.bottom;
    });
  });
  check(!tapa, `${who}: the logo covers neither "Nº de historia" nor "Fecha de nacimiento"`);
  await shot(`${who} volante`);
  if (who !== 'MED1') { await page.setViewportSize({ width: 1100, height: 800 }); return; }
  const apellido = `SECCION${Date.now() % 100000}`;
  await page.fill('form#principal input[name="PID"]', '100003');
  await page.fill('form#principal input[name="APE1"]', apellido);
  const [ventana] = await Promise.all([page.waitForEvent('popup'), page.click('input[alt="Añadir Pruebas"]')]);
  watch(ventana);
  await ventana.waitForLoadState();
  await Promise.all([ventana.waitForNavigation(), ventana.click('input[alt="Búsqueda en Bioquímica"]')]);
  check(await ventana.inputValue('form#principal input[name="ACCION"]') === 'MASPRUEBAS' &&
        await ventana.locator('input[type="checkbox"][name="PRU-ALB"]').count() === 1 &&
        await ventana.locator('button:has-text("Añadir a la solicitud")').count() === 1,
        `${who}: the section Bioquímica in the window keeps its check boxes and "Añadir a la solicitud"`);
  await ventana.check('input[name="PRU-ALB"]');
  await shot(`${who} ventana seccion bioquimica`, ventana);
  await anadeYCierra(ventana);
  const anadida = page.locator('.hoja table#ADICIONAL2 input[type="checkbox"][name="PRU-ALB"]');
  await anadida.waitFor({ state: 'visible' });
  check(await anadida.isChecked() && (await page.locator('.hoja table#ADICIONAL2').innerText()).includes('Albúmina'),
        `${who}: the test added from the window shows on the sheet, checked, with its name`);
  await shot(`${who} volante con la prueba de la ventana`);
  await navigate(() => page.click('button:has-text("Grabar la solicitud")'));
  const grabada = (await page.textContent('p.aviso')).trim() + (await page.textContent('p.error')).trim();
  check(sql(`SELECT PRUEBAS FROM BUZON WHERE APE1='${apellido}'`).includes('+ALB\\'),
        `${who}: the sheet saved with the test from the window (${grabada}; ${sql(`SELECT PRUEBAS FROM BUZON WHERE APE1='${apellido}'`)})`);
  await page.setViewportSize({ width: 1100, height: 800 });
}

// The batch page offers the batch kinds, and each kind of one day is its own
// batch: as many report pages as analyses of that kind (sent again, kind C
// and R hold the dispatch table's rows of the day).
async function lotesPorTipo(who) {
  await navigate(() => page.evaluate(() => envia('ESTADO')));
  const tipos = await page.locator('select[name="ESTADO"] option').evaluateAll((o) => o.map((x) => x.value).join(''));
  check(tipos === 'CRAT', `${who}: the batch page offers the kinds C, R, A and T (${tipos})`);
  const cabeza = await page.locator('table.listado tr.cablistado').first().innerText();
  check(cabeza.includes('Día') && cabeza.includes('Enviados'), `${who}: "Estado de los envíos" has its column heads`);
  await shot(`${who} descarga de informes`);
  // The day with the fewest rows that has both complete and sent analyses.
  const dia = sql("SELECT FECHA FROM ENVIOSWEB WHERE CENTRO='C01' GROUP BY FECHA HAVING SUM(COMPLETO*(1-ENVIADO))>0 " +
                  'AND SUM(ENVIADO)>0 ORDER BY COUNT(*), FECHA LIMIT 1');
  must(dia !== '', `${who}: a day with complete and sent analyses`);
  const paginas = {};
  for (const tipo of ['C', 'R', 'A']) {
    const r = await page.evaluate(async ([fecha, estado]) => {
      const body = new URLSearchParams({ ACCION: 'INFORMEC', FECHA: fecha, ESTADO: estado, SESIONID: campoSesion('SESIONID') });
      const a = await fetch('yrweb', { method: 'POST', body });
      return { type: a.headers.get('content-type') || '', bytes: Array.from(new Uint8Array(await a.arrayBuffer())) };
    }, [dia, tipo]);
    const file = path.join(artefacts, `lote-${who}-${dia}-${tipo}.pdf`);
    fs.writeFileSync(file, Buffer.from(r.bytes));
    const texto = run('pdftotext', [file, '-']);
    // An analysis with its report in English heads its pages "Analysis N of".
    const sids = [...new Set([...texto.matchAll(/(?:An[aá]lisis (\d+) del|Analysis (\d+) of)/g)].map((m) => m[1] || m[2]))].sort().join(' ');
    paginas[tipo] = Number((/Pages:\s+(\d+)/.exec(run('pdfinfo', [file])) || [])[1]);
    const donde = tipo === 'C' ? 'COMPLETO=1 AND ENVIADO<>1' : tipo === 'R' ? 'ENVIADO=1' : '';
    if (donde) {
      const esperados = sql(`SELECT SID FROM ENVIOSWEB WHERE CENTRO='C01' AND FECHA=${dia} AND ${donde}`).split('\n').sort().join(' ');
      check(r.type.includes('pdf') && sids === esperados,
            `${who}: the batch of kind ${tipo} of ${dia} holds its analyses (${sids}; ${paginas[tipo]} pages)`);
    } else {
      check(r.type.includes('pdf') && sids !== '', `${who}: the batch of kind A of ${dia} holds the day's analyses (${sids}; ${paginas[tipo]} pages)`);
    }
    run('pdftoppm', ['-png', '-r', '40', '-f', '1', '-l', '1', '-singlefile', file, file.replace(/\.pdf$/, '')]);
  }
  check(paginas.C !== paginas.R, `${who}: kinds C and R are different batches (${paginas.C} and ${paginas.R} pages)`);
}

// The administrator's dispatch pages of a group: the style sheet they name,
// the demographic heads by their names, a word for a day that does not read
// and a way back to the group.
async function paginasDeEnvios() {
  must(await entra('ADMIN', process.env.YR_ADMIN_PASSWORD), 'administrator reaches the menu');
  await pulsa('input[onclick="return check(6)"]');
  await navigate(() => page.evaluate(() => check('C01')));
  must(await pagina() === 'grupos', 'the page of group C01');
  const dia = sql("SELECT FECHA FROM ADATOS WHERE DEMO0='C01' AND BAJA='3000-01-01 00:00:00' GROUP BY FECHA ORDER BY COUNT(*) DESC LIMIT 1");
  const texto = `${dia.slice(6, 8)}/${dia.slice(4, 6)}/${dia.slice(0, 4)}`;
  for (const [fecha, boton, nombre] of [[texto, 'BTNACC', 'analisis del dia'], ['mañana', 'BTNACC', 'fecha que no se lee'],
                                        ['', 'BTNINI', 'tabla rehecha']]) {
    await page.fill('form#envios input[name="FECHA"]', fecha);
    const [v] = await Promise.all([page.waitForEvent('popup'), page.click(`form#envios button[value="${boton}"]`)]);
    watch(v);
    await v.waitForLoadState('load');
    const what = `dispatch page ${boton} "${fecha}"`;
    // The sheet named by the page, and the site's own sheet it imports, are loaded.
    const reglas = await v.evaluate(() => [...document.styleSheets].filter((s) => (s.href || '').endsWith('/css/estilo.css'))
      .map((s) => { try { return [...s.cssRules].map((r) => (r.styleSheet ? r.styleSheet.cssRules.length : 0)).reduce((a, b) => a + b, 0); } catch (e) { return 0; } })[0] || 0);
    check(reglas > 0, `${what}: has the site's style sheet (${reglas} rules through css/estilo.css)`);
    const cuerpo = await v.evaluate(() => document.body.innerText);
    if (nombre === 'analisis del dia') {
      check(!/DEMO\d/.test(cuerpo) && cuerpo.includes('Procedencia') && await v.locator('table.listado tr.impar').count() > 0,
            `${what}: lists the day's analyses under the demographic names`);
    }
    if (nombre === 'fecha que no se lee') check(cuerpo.includes('La fecha "mañana" no se entiende'), `${what}: says the date does not read`);
    await shot(`envios ${nombre}`, v);
    await navigate(() => v.click('button:has-text("Volver al grupo")'), v);
    check(await pagina(v) === 'grupos' && (await v.inputValue('form#principal input[name="CODIGO"]')) === 'C01', `${what}: leads back to the group`);
    await v.close();
  }
}

// A list offers only what the session may open: a patient's test codes are
// no links (a web user's open the catalogue entry); the lists head their
// icon columns, show codes with their names as hints and end with the
// legend; a date that does not read says so.
async function listasYLeyenda(who) {
  await pulsa('input[onclick="return check(1)"]');
  await page.fill('input[name="PID"]', '900003');
  await page.fill('input[name="AUXFECHA"]', '');
  await page.fill('input[name="FECHA2"]', '');
  await pulsa('#buscar');
  const cabeza = await page.locator('table.listado tr.cablistado').first().innerText();
  check(['Estado', 'Informe', 'Evolución', 'Documentos'].every((x) => cabeza.includes(x)), `${who}: the list heads its icon columns`);
  const leyenda = page.locator('table.listado tr.leyenda');
  check(await leyenda.count() === 1 && await leyenda.locator('img[src$="/rojo.gif"]').count() === 1 &&
        (await leyenda.innerText()).includes('Todos los resultados informados') && (await leyenda.innerText()).includes('Informe en PDF'),
        `${who}: a legend under the list says what each icon means`);
  const medicos = await page.locator('table.listado tr.impar td:nth-child(6) span, table.listado tr.par td:nth-child(6) span')
    .evaluateAll((s) => s.map((e) => [e.textContent.trim(), (e.getAttribute('title') || '').trim()]));
  // The hint is the analysis's own name for the code, empty where it has none.
  check(medicos.length > 0 && medicos.every(([codigo, nombre]) => /^M\d{3}$/.test(codigo) && nombre !== codigo),
        `${who}: the doctor by his code, the analysis's name for it as hint (${medicos[0]})`);
  const codigo = page.locator('span.pruebas[onclick]').first();
  must(await codigo.count() === 1, `${who}: a web user's test codes open the catalogue entry`);
  const [ayuda] = await Promise.all([page.waitForEvent('popup'), codigo.click()]);
  await ayuda.waitForLoadState('load');
  check(!(await ayuda.evaluate(() => document.body.innerText)).includes('Opción no permitida'), `${who}: the test code's entry opens`);
  await ayuda.close();
  await shot(`${who} lista con leyenda`);
  await navigate(() => page.evaluate(() => envia('CONSULTA')));
  await page.fill('input[name="AUXFECHA"]', 'mañana');
  await pulsa('#buscar');
  check((await page.textContent('p.error')).includes('La fecha "mañana" no se entiende'), `${who}: a list date that does not read says so`);
  await shot(`${who} lista fecha que no se lee`);
}
async function pacienteSinEnlacesRechazados() {
  check(await page.locator('span.pruebas').count() > 0 && await page.locator('span.pruebas[onclick]').count() === 0,
        `patient ${patientId}: his list shows the test codes but no link he would be refused`);
  check(await page.locator('table.listado tr.leyenda').count() === 1, `patient ${patientId}: his list has the legend`);
}

// A registration with a bad e-mail keeps the DNI and the e-mail as typed.
async function portalCorreoErroneo() {
  await page.goto(start);
  await page.click('summary:has-text("Crear una cuenta")');
  const r = page.locator('form:has(input[name="ACCION"][value="REGISTROWEB"])');
  await r.locator('input[name="USR"]').fill('900003');
  await r.locator('input[name="CODE"]').fill('X');
  await r.locator('input[name="PWD"]').fill('Portal-2024');
  await r.locator('input[name="EMAIL"]').fill('sin-arroba');
  await navigate(() => r.locator('button[type="submit"]').click());
  check(await page.inputValue('input[name="USR"]') === '900003' && await page.inputValue('input[name="EMAIL"]') === 'sin-arroba',
        'a bad e-mail at registration keeps the DNI and the e-mail typed');
  await shot('portal-correo-erroneo');
}

async function errorPageLeadsToMenu(what) {
  check(await page.locator('.cabecera').count() === 1, `${what}: the error page has the page header`);
  await navigate(() => page.click('a:has-text("Volver al inicio")'));
  check(await pagina() === 'menu', `${what}: "Volver al inicio" leads to the session's menu`);
}

async function login(code, password) {
  const form = page.locator('form:has(input[name="ACCION"][value="ACCESO"])');
  await form.locator('input[name="USR"]').fill(code);
  await form.locator('input[name="PWD"]').fill(password);
  await navigate(() => form.locator('button[type="submit"]').click());
}

// User administration: the administrator (password in YR_ADMIN_PASSWORD)
// creates a group with a condition in the formula language and a user in it;
// that user's session carries the group's SQL condition (the site folder is
// YR_SITE_DIR); the group lists its users without ADMIN; the user changes his
// own password and logs in with it.
async function entra(usr, pwd) {
  await page.goto(start);
  await login(usr, pwd);
  return (await pagina()) === 'menu';
}
async function pulsa(selector) {
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
}
async function administracion() {
  const admin = process.env.YR_ADMIN_PASSWORD;
  const dir = process.env.YR_SITE_DIR;
  must(admin && dir, 'administrator password and site folder given');
  must(await entra('ADMIN', admin), 'administrator reaches the menu');
  await pulsa('input[onclick="return check(6)"]');
  must(await pagina() === 'grupos', 'group page');
  await pulsa('table.listado input[alt="Crear Grupo"]');
  await page.fill('input[name="CODIGO"]', 'WEBG');
  await page.fill('input[name="DESCRIPCION"]', 'Grupo de la prueba');
  await page.fill('input[name="XCLAVE1"]', 'grupo1');
  await page.fill('input[name="XCLAVE2"]', 'grupo1');
  await page.fill('input[name="CONDICION"]', 'DEMO0="C01" & FECHA>20000101');
  await page.fill('textarea[name="FILTROS"]', 'Todos=*');
  await page.check('input[name="CONSULTA"]');
  await pulsa('form#principal button[type="submit"]');
  check((await page.textContent('p.error')).trim() === '', 'group saved without error');
  check(await page.locator('table.listado td', { hasText: /^WEBG$/ }).count() === 1, 'group list shows the new group');
  await shot('grupo-creado');

  await Promise.all([page.waitForNavigation(), page.evaluate(() => menu())]);
  await pulsa('input[onclick="return check(7)"]');
  must(await pagina() === 'usuarios', 'user page');
  await pulsa('table.listado input[alt="Crear Usuario"]');
  await page.fill('input[name="CODIGO"]', 'WEBU');
  await page.fill('input[name="DESCRIPCION"]', 'Usuario de la prueba');
  await page.selectOption('select[name="GRUPO"]', 'WEBG');
  await page.fill('input[name="XCLAVE1"]', 'clave1');
  await page.fill('input[name="XCLAVE2"]', 'clave1');
  await pulsa('input[name="MODIFICAR"]');
  check((await page.textContent('p.error')).trim() === '', 'user saved without error');
  check(await page.locator('table.listado td', { hasText: /^WEBU$/ }).count() === 1, 'user list shows the new user');
  await shot('usuario-creado');

  must(await entra('WEBU', 'clave1'), 'the new user logs in with his password');
  const sesiones = fs.readdirSync(path.join(dir, 'sesion')).filter((f) => /_WEBU\./.test(f));
  const texto = sesiones.map((f) => fs.readFileSync(path.join(dir, 'sesion', f), 'latin1')).join('\n');
  check(texto.includes("CONDICION=(DEMO0='C01' AND FECHA>20000101) AND "), 'his session carries the group\'s SQL condition');

  must(await entra('WEBG', 'grupo1'), 'the group logs in');
  await pulsa('input[onclick="return check(7)"]');
  check(await page.locator('table.listado td', { hasText: /^WEBU$/ }).count() === 1, 'the group lists its user');
  check(await page.locator('table.listado td', { hasText: /^ADMIN$/ }).count() === 0, 'the group does not list ADMIN');
  await shot('usuarios-del-grupo');

  must(await entra('WEBU', 'clave1'), 'the user logs in again');
  await pulsa('input[onclick="return check(8)"]');
  must(await pagina() === 'usuarios', 'own user page');
  await page.fill('input[name="XCLAVE1"]', 'nueva2');
  await page.fill('input[name="XCLAVE2"]', 'nueva2');
  await pulsa('input[name="MODIFICAR"]');
  check(await pagina() === 'menu', 'own password saved, back to the menu');
  check(!(await entra('WEBU', 'clave1')), 'the old password no longer opens');
  check(await entra('WEBU', 'nueva2'), 'the new password opens');
  await shot('clave-cambiada');

}

try {
  await page.goto(start);
  check(await page.locator('form input[name="ACCION"][value="ACCESO"]').count() === 1, 'start page with the login form');
  check(await page.locator('form input[name="ACCION"][value="PACIENTE"]').count() === 1, 'start page with the patient login');
  await shot('entrada');

  // A user code with markup is shown escaped, and runs nothing.
  await login('<img src=x onerror="window.__xss=1">', 'x');
  check(await page.evaluate(() => window.__xss === undefined), 'refusal text does not run script');
  check((await page.textContent('p.error')).includes('<IMG SRC=X'), 'refusal text shows the code as text');
  await shot('rechazo');

  for (const [code, password] of users) {
    await page.goto(start);
    await login(code, password);
    must(await pagina() === 'menu', `login as ${code} reaches the menu`);
    check((await page.textContent('.cabecera')).includes(code), `${code}: page header names the user`);
    await shot(`menu-${code}`);
    await walkMenu(code);
    if (code === 'MED1') {
      await listWalk();
      await backToMenu('list walk');
      await botonPaciente(code);
    }
    if (code === 'MED1') {
      await solicitud(code);
      await backToMenu('request sheet');
    }
    if (code === 'C01') {
      await envios(code);
      await backToMenu('dispatch status');
    }
    if (code === 'MED1') {
      await informeDeUsuario(code);
      await documentoDeUsuario(code);
      await backToMenu('report');
      await verificacion(`99201-${sql('SELECT MAX(FECHA) FROM ADATOS WHERE SID=99201')}.pdf`);
      await solicitudTrasVentana(code);
      await backToMenu('request sheet after its catalogue window');
      await catalogo(code);
      await seccionesPorTeclado(code);
      await backToMenu('catalogue');
    }
    await navigate(() => page.click('.cabecera label.salir span'));
    check(await page.locator('input[name="ACCION"][value="ACCESO"]').count() === 1, `${code}: exit leads to the start page`);
    check((await page.evaluate(() => document.body.innerText)).includes('su sesión está cerrada'),
          `${code}: exit says that the session is closed`);
  }

  // Roads of requests, request sheets, batches and lists.
  {
    const clave = (c) => users.find(([u]) => u === c)[1];
    for (const who of ['MED1', 'C01']) {
      must(await entra(who, clave(who)), `${who} logs in`);
      await hojaYVentana(who);
    }
    must(await entra('MED1', clave('MED1')), 'MED1 logs in');
    await solicitudParaPaciente('MED1');
    must(await entra('MED1', clave('MED1')), 'MED1 logs in');
    await listasYLeyenda('MED1');
    must(await entra('C01', clave('C01')), 'C01 logs in');
    await lotesPorTipo('C01');
    await paginasDeEnvios();
  }

  // The patient printed by the demo logs in from the start page.
  await page.goto(start);
  const pform = page.locator('form:has(input[name="ACCION"][value="PACIENTE"])');
  await pform.locator('input[name="PID"]').fill(patientId);
  await pform.locator('input[name="PWD"]').fill(patientPassword);
  await navigate(() => pform.locator('button[type="submit"]').click());
  check(await pagina() === 'lista', `patient ${patientId} logs in from the start page to his list`);
  await assess(`patient ${patientId}`);
  await shot('paciente');
  await pacienteSinEnlacesRechazados();
  await informeDePaciente();
  await paciente();
  await portal();
  await portalCorreoErroneo();
  await paginasSueltas();

  await administracion();
  await condicionDeGrupo();
  // The new group may no longer see reports.
  sql("UPDATE WEBGRUPOS SET PARAMETROS=PARAMETROS||char(13,10)||'PETICIONES=I' WHERE CODIGO='WEBG'");
  await informeSinDerecho('WEBU', 'nueva2');
} catch (e) {
  if (!e.message.startsWith('cannot go on')) events.push(`stopped: ${e.message.split('\n')[0]}`);
  await shot('fallo').catch(() => {});
} finally {
  terminado = true;
  await browser.close();
}
const errores = accesible.marcado();
for (const e of errores) check(false, e);
check(errores.length === 0, `html checker: the ${accesible.vistas.length} pages kept have no error`);
for (const p of events) console.log(`FAIL ${p}`);
process.exit(failed + events.length ? 1 : 0);
