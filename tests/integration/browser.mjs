// Drives the site in headless Chromium: the login page, a login as a demo web
// user, the menu, the consultation form and an analysis list, a list of
// several pages with its CSV, the exit
// button, and a login attempt whose user code carries script. Screenshots of
// every step go to the artefacts folder.
//   node browser.mjs BASE-URL USER PASSWORD ARTEFACTS-DIR
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const { chromium } = require(path.resolve(process.env.YR_BROWSER_MODULES, 'playwright-core'));
const [base, user, password, artefacts] = process.argv.slice(2);
const start = `${base}/cgi-bin/yrweb`;

// Failed checks, and what the page itself reported (script errors, error answers).
let failed = 0;
const events = [];
const browser = await chromium.launch({
  executablePath: process.env.YR_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--disable-extensions', '--disable-default-apps', '--metrics-recording-only'],
});
let step = 0;
const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
page.setDefaultTimeout(10000);
// Nothing but the site on loopback.
await page.route('**/*', (route) =>
  route.request().url().startsWith(base) ? route.continue() : route.abort());
page.on('pageerror', (e) => events.push(`script error: ${e.message}`));
page.on('console', (m) => { if (m.type() === 'error') events.push(`console: ${m.text()}`); });
page.on('response', (r) => { if (r.status() >= 400) events.push(`${r.status()} ${r.url()}`); });

async function shot(name) {
  step += 1;
  await page.screenshot({ path: path.join(artefacts, `${String(step).padStart(2, '0')}-${name}.png`), fullPage: true });
}
function check(cond, what) {
  console.log(`${cond ? 'ok  ' : 'FAIL'} ${what}`);
  if (!cond) failed += 1;
}
// A step that the next ones need.
function must(cond, what) {
  check(cond, what);
  if (!cond) throw new Error(`cannot go on after: ${what}`);
}
async function pagina() { return page.evaluate(() => document.body.getAttribute('data-pagina') || ''); }

// From a list page: a list of several pages by service (no dates: the last
// 180 days), the next and previous page links (posted, no session id in the
// address), and the CSV of the page, downloaded and read back.
async function listWalk() {
  await Promise.all([page.waitForNavigation(), page.click('input[alt="Nueva Consulta"]')]);
  must(await pagina() === 'consulta', 'back to the consultation form');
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

try {
  await page.goto(start);
  check(await page.locator('form input[name="ACCION"][value="ACCESO"]').count() === 1, 'login page with its form');
  await shot('entrada');

  // A user code with markup is shown escaped, and runs nothing.
  await page.fill('input[name="USR"]', '<img src=x onerror="window.__xss=1">');
  await page.fill('input[name="PWD"]', 'x');
  await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
  check(await page.evaluate(() => window.__xss === undefined), 'refusal text does not run script');
  check((await page.textContent('p.error')).includes('<IMG SRC=X'), 'refusal text shows the code as text');
  await shot('rechazo');

  await page.fill('input[name="USR"]', user);
  await page.fill('input[name="PWD"]', password);
  await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
  must(await pagina() === 'menu', `login as ${user} reaches the menu`);
  check(await page.locator('table.menu tr').count() > 0, 'menu rows by the user\'s rights');
  check((await page.textContent('.cabecera')).includes(user), 'page header names the user');
  await shot('menu');

  await Promise.all([page.waitForNavigation(), page.click('input[onclick="return check(1)"]')]);
  must(await pagina() === 'consulta', 'consultation form');
  await shot('consulta');

  await page.fill('input[name="AUXFECHA"]', '01/01/2000');
  await Promise.all([page.waitForNavigation(), page.click('#buscar')]);
  must(await pagina() === 'lista', 'analysis list page');
  check(await page.locator('table.listado').count() === 1, 'list table');
  await shot('lista');

  await listWalk();

  await Promise.all([page.waitForNavigation(), page.click('.cabecera input[alt="Salir"]')]);
  check(await page.locator('input[name="ACCION"][value="ACCESO"]').count() === 1, 'exit leads to the login page');
  await shot('salida');
} catch (e) {
  if (!e.message.startsWith('cannot go on')) events.push(`stopped: ${e.message.split('\n')[0]}`);
  await shot('fallo').catch(() => {});
} finally {
  await browser.close();
}
for (const p of events) console.log(`FAIL ${p}`);
process.exit(failed + events.length ? 1 : 0);
