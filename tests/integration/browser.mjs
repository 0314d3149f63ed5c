// Drives the site in headless Chromium: the login page, a login as a demo web
// user, the menu, the consultation form and an analysis list, the exit
// button, and a login attempt whose user code carries script. Screenshots of
// every step go to the artefacts folder.
//   node browser.mjs BASE-URL USER PASSWORD ARTEFACTS-DIR
import { createRequire } from 'node:module';
import fs from 'node:fs';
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
let page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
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

  await Promise.all([page.waitForNavigation(), page.click('.cabecera input[alt="Salir"]')]);
  check(await page.locator('input[name="ACCION"][value="ACCESO"]').count() === 1, 'exit leads to the login page');
  await shot('salida');
} catch (e) {
  if (!e.message.startsWith('cannot go on')) events.push(`stopped: ${e.message.split('\n')[0]}`);
  await shot('fallo').catch(() => {});
} finally {
  await browser.close();
}
// User administration: the administrator (password in YR_ADMIN_PASSWORD)
// creates a group with a condition in the formula language and a user in it;
// that user's session carries the group's SQL condition (the site folder is
// YR_SITE_DIR); the group lists its users without ADMIN; the user changes his
// own password and logs in with it.
async function entra(usr, pwd) {
  await page.goto(start);
  await page.fill('input[name="USR"]', usr);
  await page.fill('input[name="PWD"]', pwd);
  await Promise.all([page.waitForNavigation(), page.click('button[type="submit"]')]);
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
{
  const again = await chromium.launch({
    executablePath: process.env.YR_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
  });
  page = await again.newPage({ viewport: { width: 1100, height: 800 } });
  page.setDefaultTimeout(10000);
  await page.route('**/*', (route) =>
    route.request().url().startsWith(base) ? route.continue() : route.abort());
  page.on('pageerror', (e) => events.push(`script error: ${e.message}`));
  page.on('response', (r) => { if (r.status() >= 400) events.push(`${r.status()} ${r.url()}`); });
  try {
    await administracion();
  } catch (e) {
    if (!e.message.startsWith('cannot go on')) events.push(`stopped: ${e.message.split('\n')[0]}`);
    await shot('fallo-administracion').catch(() => {});
  } finally {
    await again.close();
  }
}
for (const p of events) console.log(`FAIL ${p}`);
process.exit(failed + events.length ? 1 : 0);
